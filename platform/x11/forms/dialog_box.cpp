// DialogBoxParamA and EndDialog: a modal dialog built from a classic dialog
// template among the executable's resources. Push buttons and static texts
// are the controls offered; a menu or window class the template names is
// not, and is passed over.
#include <windows.h>

#include <strings.h>

#include <cstdio>
#include <string>

#include "active_window.h"
#include "dialog_look.h"
#include "dialog_template.h"
#include "modal_form.h"

// Styles read from templates.
static const std::uint32_t BUTTON_TYPE_MASK = 0x0F;
static const std::uint32_t STATIC_TYPE_MASK = 0x1F;
static const std::uint32_t SS_CENTER_STYLE = 0x01;
static const std::uint32_t SS_RIGHT_STYLE = 0x02;
static const std::uint32_t SS_LEFTNOWORDWRAP_STYLE = 0x0C;
static const std::uint32_t SS_NOPREFIX_STYLE = 0x80;

// The dialogs running on this thread, innermost first: EndDialog is given
// only the dialog's handle.
struct running_dialog {
    HWND handle;
    modal_form *form;
    INT_PTR result;
    running_dialog *outer;
};
// Each record lives in run_dialog's stack frame and is linked in for as long as that call runs its
// dialog, so nested dialogs form a chain through `outer`.
static thread_local running_dialog *innermost_dialog = nullptr;

// What on_dialog_command needs to reach the program's procedure, carried as the form's context
// pointer.
struct dialog_procedure {
    DLGPROC procedure;
    HWND handle;
};

static void say_why(LPCSTR template_name, const char *reason)
{
    // A name may be a small integer held in the pointer itself; printing that as a string would
    // read from an invalid address.
    if (IS_INTRESOURCE(template_name))
        std::fprintf(stderr, "sorvane: cannot show dialog #%u: %s\n",
                     static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(template_name)), reason);
    else
        std::fprintf(stderr, "sorvane: cannot show dialog \"%s\": %s\n", template_name, reason);
}

// Null when the template is read, else why not.
static const char *load_dialog_template(HINSTANCE instance, LPCSTR template_name, dialog_template *dialog)
{
    HRSRC found = FindResourceA(instance, template_name, RT_DIALOG);
    if (found == NULL)
        return "no such dialog template";
    HGLOBAL loaded = LoadResource(instance, found);
    const void *data = loaded != NULL ? LockResource(loaded) : nullptr;
    // The resource's size goes along with its bytes, since the pointer alone does not tell the
    // parser where the template ends.
    if (data == nullptr ||
        !parse_dialog_template(static_cast<const unsigned char *>(data), SizeofResource(instance, found), dialog))
        return "the dialog template cannot be read";
    return nullptr;
}

// A template names a class either by number or by text, and both forms must match; text is
// compared without regard to case.
static bool names_class(const template_name &name, std::uint16_t number, const char *class_name)
{
    return name.is_number ? name.number == number : strcasecmp(name.text.c_str(), class_name) == 0;
}

// "&x" marks x as the control's access key and "&&" is one "&"; the marks
// are not drawn.
static std::string without_access_marks(const std::string &text)
{
    std::string plain;
    for (std::size_t at = 0; at < text.size(); at++) {
        // Skips the mark and lets the next character through whatever it is, so "Save && &Exit"
        // becomes "Save & Exit". A lone "&" at the very end has nothing to mark and is kept.
        if (text[at] == '&' && at + 1 < text.size())
            at++;
        plain += text[at];
    }
    return plain;
}

// The control an item describes, in pixels; false for a kind not offered.
static bool control_of_item(const dialog_item &item, dialog_base_units units, form_control *control)
{
    control->id = item.id;
    // A text given as a number refers to a resource, not to words to draw, so the control is left
    // without text.
    control->text = item.text.is_number ? std::string() : item.text.text;
    control->x = dialog_x_to_pixels(item.x, units);
    control->y = dialog_y_to_pixels(item.y, units);
    control->width = dialog_x_to_pixels(item.width, units);
    control->height = dialog_y_to_pixels(item.height, units);
    control->visible = (item.style & WS_VISIBLE) != 0;
    control->tab_stop = (item.style & WS_TABSTOP) != 0;
    if (names_class(item.window_class, BUTTON_CLASS, "button")) {
        // The type is a number in the low four bits, not a set of flags, so it is masked out and
        // compared whole.
        const std::uint32_t type = item.style & BUTTON_TYPE_MASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)
            return false;
        control->kind = BUTTON_CONTROL;
        control->is_default = type == BS_DEFPUSHBUTTON;
        control->text = without_access_marks(control->text);
        return true;
    }
    if (names_class(item.window_class, STATIC_CLASS, "static")) {
        const std::uint32_t type = item.style & STATIC_TYPE_MASK;
        // SS_LEFT is zero, so a static with no type bits set is accepted as left-aligned, wrapped
        // text.
        if (type != SS_LEFT && type != SS_CENTER_STYLE && type != SS_RIGHT_STYLE && type != SS_LEFTNOWORDWRAP_STYLE)
            return false;
        control->kind = STATIC_CONTROL;
        control->alignment = type == SS_CENTER_STYLE ? ALIGN_CENTRE : type == SS_RIGHT_STYLE ? ALIGN_RIGHT : ALIGN_LEFT;
        control->word_wrap = type != SS_LEFTNOWORDWRAP_STYLE;
        if ((item.style & SS_NOPREFIX_STYLE) == 0)
            control->text = without_access_marks(control->text);
        return true;
    }
    return false;
}

// Where the template puts the dialog: in the owner's client area, or on the
// screen when it has no owner or asks for DS_ABSALIGN; DS_CENTER centres it
// on the screen.
static void place_dialog(const modal_form *form, const dialog_template &dialog, int width, int height, int *x, int *y)
{
    const dialog_base_units units = form->font->base_units;
    *x = dialog_x_to_pixels(dialog.x, units);
    *y = dialog_y_to_pixels(dialog.y, units);
    // Centring replaces the template's position altogether and uses the outer size: 400x200 on a
    // 1920x1080 screen goes to (760, 440).
    if (dialog.style & DS_CENTER) {
        *x = (form->session->screen_width - width) / 2;
        *y = (form->session->screen_height - height) / 2;
    } else if (form->owner != 0 && (dialog.style & DS_ABSALIGN) == 0) {
        int root_x = 0, root_y = 0;
        // If the owner's place cannot be found, the template's position stands as a position on
        // the screen.
        if (point_on_root(form->session, form->owner, *x, *y, &root_x, &root_y)) {
            *x = root_x;
            *y = root_y;
        }
    }
}

static void on_dialog_command(modal_form *form, int id, Window control, void *context)
{
    (void)form;
    const dialog_procedure *call = static_cast<const dialog_procedure *>(context);
    // The id fills the low word of the first parameter and the high word stays zero, which is
    // BN_CLICKED for a button. The second parameter is the control's X window, used as its handle.
    call->procedure(call->handle, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)),
                    static_cast<LPARAM>(control));
}

static void write_to_standard_error(const dialog_template &dialog)
{
    // Used when there is no X session to draw with: the static texts are joined in template order,
    // one to a line, after the caption.
    std::string text;
    for (const dialog_item &item : dialog.items)
        if (names_class(item.window_class, STATIC_CLASS, "static") && !item.text.is_number)
            text += (text.empty() ? "" : "\n") + item.text.text;
    std::fprintf(stderr, "%s: %s\n", dialog.caption.c_str(), text.c_str());
}

// Builds, shows and runs the dialog; its result, or -1.
static INT_PTR run_dialog(x_session *session, const dialog_template &dialog, Window owner, DLGPROC dialog_proc,
                          LPARAM init_param, LPCSTR template_name)
{
    // The font comes first because dialog units are measured in it: the controls, the client area
    // and the position are all converted with its base units. From here on, each way out has to
    // close it.
    x_font font;
    if (!open_x_font(session, dialog.has_font ? dialog.face_name : std::string(),
                     dialog.has_font && dialog.point_size > 0 ? dialog.point_size : DIALOG_FONT_POINTS, &font)) {
        say_why(template_name, "no font");
        return -1;
    }
    modal_form form;
    form.session = session;
    form.font = &font;
    form.caption = dialog.caption;
    form.owner = owner;
    for (const dialog_item &item : dialog.items) {
        form_control control;
        // One control that cannot be offered refuses the whole dialog, before any window is made,
        // so the user never faces a dialog lacking a button it needs.
        if (!control_of_item(item, font.base_units, &control)) {
            say_why(template_name, "a control of a kind not offered");
            close_x_font(&font);
            return -1;
        }
        form.controls.push_back(control);
    }
    prepare_form(&form);
    const int client_width = dialog_x_to_pixels(dialog.width, font.base_units);
    const int client_height = dialog_y_to_pixels(dialog.height, font.base_units);
    int width = 0, height = 0, x = 0, y = 0;
    // The template gives the size of the client area, while place_dialog centres the outer size.
    form_outer_size(&form, client_width, client_height, &width, &height);
    place_dialog(&form, dialog, width, height, &x, &y);

    // The handle is filled in once create_form has made the window. The form keeps a pointer to
    // this local, which lasts until after destroy_form.
    dialog_procedure call{dialog_proc, NULL};
    form.on_command = on_dialog_command;
    form.context = &call;
    if (!create_form(&form, x, y, client_width, client_height)) {
        close_x_font(&font);
        return -1;
    }
    call.handle = reinterpret_cast<HWND>(form.window);
    // Linked in before the procedure first runs, so that EndDialog called from WM_INITDIALOG
    // already finds this dialog.
    running_dialog running{call.handle, &form, -1, innermost_dialog};
    innermost_dialog = &running;
    const HWND active_before = GetActiveWindow();
    set_active_window(call.handle);

    // WM_INITDIALOG carries the control that has the focus; a negative index means that none has
    // it, and NULL is passed.
    const HWND first_focus =
        form.focus >= 0 ? reinterpret_cast<HWND>(form.controls[static_cast<std::size_t>(form.focus)].window) : NULL;
    dialog_proc(call.handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(first_focus), init_param);
    // The procedure may have ended the dialog during WM_INITDIALOG; the event loop is then not
    // entered.
    if (!form.ended)
        run_form(&form);

    set_active_window(active_before);
    // Unlinked before the form is destroyed and this frame goes, so that EndDialog cannot reach a
    // record that no longer exists.
    innermost_dialog = running.outer;
    destroy_form(&form);
    close_x_font(&font);
    // A form that stopped without being ended gives -1; otherwise this is the value EndDialog
    // stored.
    return form.ended ? running.result : -1;
}

// Returns only once the dialog is over. Each failure gives -1, which a caller cannot tell from a
// procedure that ends its dialog with -1.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC dialog_proc,
                               LPARAM init_param)
{
    if (template_name == nullptr || dialog_proc == nullptr)
        return -1;
    dialog_template dialog;
    // The template is read before a session is asked for, because without one its texts are still
    // written to standard error.
    if (const char *reason = load_dialog_template(instance, template_name, &dialog)) {
        say_why(template_name, reason);
        return -1;
    }
    x_session *session = dialog_x_session();
    if (session == nullptr) {
        write_to_standard_error(dialog);
        return -1;
    }
    return run_dialog(session, dialog, form_owner(session, reinterpret_cast<unsigned long>(owner)), dialog_proc,
                      init_param, template_name);
}

// Finds the dialog by handle from the innermost outwards, so an outer dialog can be ended while an
// inner one runs. It destroys nothing: it stores the result and marks the form, and run_dialog
// cleans up once control returns to it. A later call before that replaces the result. The list
// belongs to the thread, so a dialog run by another thread is not found.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result)
{
    for (running_dialog *running = innermost_dialog; running != nullptr; running = running->outer)
        if (running->handle == dialog) {
            running->result = result;
            end_form(running->form);
            return TRUE;
        }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

// Making and unmaking a modal form's window, its controls and colours.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>

#include "dialog_look.h"
#include "modal_form.h"
#include "x_display.h"

// The largest signed 16-bit value. The X protocol sends window sizes in 16 bits, so a larger one
// would be cut off on its way to the server.
static const int LARGEST_SIZE = 32767;

Window form_owner(const x_session *session, unsigned long handle)
{
    const Window window = static_cast<Window>(handle);
    if (!plausible_x_id(handle) || !x_window_exists(session, window))
        return 0;
    return window;
}

bool point_on_root(const x_session *session, Window window, int x, int y, int *root_x, int *root_y)
{
    Window child = 0;
    return XTranslateCoordinates(session->display, window, session->root, x, y, root_x, root_y, &child) != 0;
}

// The corner comes from translating the window's own point 0, 0, because attributes.x and y are
// relative to the parent, which need not be the root. Width and height are written only on
// success, so a caller that gets false must fill in the rectangle itself, as place_box does.
bool window_on_root(const x_session *session, Window window, int *x, int *y, int *width, int *height)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(session->display, window, &attributes) == 0 ||
        !point_on_root(session, window, 0, 0, x, y))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

// Has to run before form_outer_size and create_form, which read the offsets set here. Framed, the
// client area starts inside the border and below the caption bar; otherwise it starts at 0, 0.
void prepare_form(modal_form *form)
{
    form->framed = !window_manager_running(form->session);
    form->client_x = form->framed ? FORM_FRAME_WIDTH : 0;
    form->client_y = form->framed ? FORM_FRAME_WIDTH + caption_bar_height(form->font) : 0;
}

void form_outer_size(const modal_form *form, int client_width, int client_height, int *width, int *height)
{
    // client_x and client_y already hold the left and top border, so only the right and bottom
    // ones are added: framed, with a border of 1, a client area 300 wide gives 300 + 1 + 1 = 302.
    // The lower bound is 1 because X refuses a window of zero width or height.
    const int frame = form->framed ? FORM_FRAME_WIDTH : 0;
    *width = std::clamp(client_width + form->client_x + frame, 1, LARGEST_SIZE);
    *height = std::clamp(client_height + form->client_y + frame, 1, LARGEST_SIZE);
}

static void allocate_colour(const x_session *session, unsigned int rgb, XftColor *colour)
{
    XRenderColor value;
    // Multiplying by 0x101 repeats the byte, which spreads 0..0xFF over the full 0..0xFFFF: 0x80
    // becomes 0x8080 and 0xFF becomes 0xFFFF. A plain shift by 8 would leave white at 0xFF00.
    value.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 0x101);
    value.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 0x101);
    value.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
    value.alpha = 0xFFFF;
    XftColorAllocValue(session->display, DefaultVisual(session->display, session->screen),
                       DefaultColormap(session->display, session->screen), &value, colour);
}

static void allocate_colours(const x_session *session, form_colours *colours)
{
    allocate_colour(session, DIALOG_FACE_COLOUR, &colours->face);
    allocate_colour(session, DIALOG_TEXT_COLOUR, &colours->text);
    allocate_colour(session, BUTTON_FACE_COLOUR, &colours->button_face);
    allocate_colour(session, BUTTON_PRESSED_COLOUR, &colours->button_pressed);
    allocate_colour(session, BUTTON_EDGE_COLOUR, &colours->button_edge);
    allocate_colour(session, DEFAULT_BUTTON_EDGE_COLOUR, &colours->default_edge);
    allocate_colour(session, FOCUS_MARK_COLOUR, &colours->focus_mark);
    allocate_colour(session, FRAME_COLOUR, &colours->frame);
    allocate_colour(session, CAPTION_COLOUR, &colours->caption);
    allocate_colour(session, CAPTION_TEXT_COLOUR, &colours->caption_text);
}

static void free_colours(const x_session *session, form_colours *colours)
{
    // Keep this list in step with allocate_colours: a colour added there has to be given back
    // here, with the same visual and colormap.
    XftColor *all[] = {&colours->face,        &colours->text,         &colours->button_face, &colours->button_pressed,
                       &colours->button_edge, &colours->default_edge, &colours->focus_mark,  &colours->frame,
                       &colours->caption,     &colours->caption_text};
    for (XftColor *colour : all)
        XftColorFree(session->display, DefaultVisual(session->display, session->screen),
                     DefaultColormap(session->display, session->screen), colour);
}

static void set_atom_property(const modal_form *form, Atom property, Atom value)
{
    // Xlib takes format 32 data as an array of long, even where long has 64 bits. A pointer to a
    // 32-bit integer would make it read past the value.
    const long data = static_cast<long>(value);
    XChangeProperty(form->session->display, form->window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&data), 1);
}

// What window managers and the tests read: name, class, process, size,
// protocols, type, owner.
static void set_form_properties(const modal_form *form, int x, int y)
{
    const x_session *session = form->session;
    XTextProperty name{};
    char *caption = const_cast<char *>(form->caption.c_str());
    XStringListToTextProperty(&caption, 1, &name);
    XSizeHints *size = XAllocSizeHints();
    XWMHints *hints = XAllocWMHints();
    XClassHint *class_hint = XAllocClassHint();
    if (size != nullptr) {
        size->flags = USPosition | PPosition | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        // Equal least and greatest sizes ask the window manager to keep the size fixed. They need
        // form->width and height, which create_form works out first.
        size->min_width = size->max_width = form->width;
        size->min_height = size->max_height = form->height;
    }
    if (hints != nullptr) {
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
    }
    if (class_hint != nullptr) {
        class_hint->res_name = const_cast<char *>("sorvane");
        class_hint->res_class = const_cast<char *>("Sorvane");
    }
    XSetWMProperties(session->display, form->window, name.value != nullptr ? &name : nullptr,
                     name.value != nullptr ? &name : nullptr, nullptr, 0, size, hints, class_hint);
    if (name.value != nullptr)
        XFree(name.value);
    XFree(size);
    XFree(hints);
    XFree(class_hint);

    // XStringListToTextProperty labels the caption as Latin-1, so the UTF-8 bytes are also stored
    // here under their proper type.
    XChangeProperty(session->display, form->window, session->net_wm_name, session->utf8_string, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(form->caption.data()),
                    static_cast<int>(form->caption.size()));
    const long pid = static_cast<long>(getpid());
    XChangeProperty(session->display, form->window, session->net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    Atom protocols = session->wm_delete_window;
    XSetWMProtocols(session->display, form->window, &protocols, 1);
    set_atom_property(form, session->net_wm_window_type, session->net_wm_window_type_dialog);
    // The modal state is written straight into the property because the window is not mapped yet;
    // for a mapped window it would have to be requested from the window manager by a message.
    if (form->owner != 0) {
        XSetTransientForHint(session->display, form->window, form->owner);
        set_atom_property(form, session->net_wm_state, session->net_wm_state_modal);
    }
}

static void create_control_window(modal_form *form, form_control *control)
{
    const x_session *session = form->session;
    XSetWindowAttributes attributes{};
    attributes.background_pixel =
        control->kind == BUTTON_CONTROL ? form->colours.button_face.pixel : form->colours.face.pixel;
    // Each control selects button events itself, so a click names the control's own window. Keys
    // are selected neither here nor on the client window, so they pass up to the form's window.
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
    control->window = XCreateWindow(
        session->display, form->client, control->x, control->y,
        static_cast<unsigned>(std::clamp(control->width, 1, LARGEST_SIZE)),
        static_cast<unsigned>(std::clamp(control->height, 1, LARGEST_SIZE)), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    control->draw = XftDrawCreate(session->display, control->window, DefaultVisual(session->display, session->screen),
                                  DefaultColormap(session->display, session->screen));
    if (control->visible)
        XMapWindow(session->display, control->window);
}

// Gives an index into form->controls, or -1 when no visible control is a tab stop. A default
// button wins wherever it stands: with tab stops at 0, 1 and 2 and the default button at 2, the
// result is 2. A hidden default button, or one that is no tab stop, is passed over.
static int initial_focus(const modal_form *form)
{
    int first_tab_stop = -1;
    for (std::size_t index = 0; index < form->controls.size(); index++) {
        const form_control &control = form->controls[index];
        if (!control.visible || !control.tab_stop)
            continue;
        if (control.kind == BUTTON_CONTROL && control.is_default)
            return static_cast<int>(index);
        if (first_tab_stop < 0)
            first_tab_stop = static_cast<int>(index);
    }
    return first_tab_stop;
}

bool create_form(modal_form *form, int x, int y, int client_width, int client_height)
{
    x_session *session = form->session;
    form_outer_size(form, client_width, client_height, &form->width, &form->height);
    // The outer max wins when the form is larger than the screen, so its top-left corner stays in
    // view. On a screen 1920 wide, a form 400 wide asked for at 1700 moves to 1520, and one 2000
    // wide goes to 0.
    x = std::max(0, std::min(x, session->screen_width - form->width));
    y = std::max(0, std::min(y, session->screen_height - form->height));

    allocate_colours(session, &form->colours);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = form->colours.face.pixel;
    attributes.event_mask =
        ExposureMask | KeyPressMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask;
    form->window = XCreateWindow(session->display, session->root, x, y, static_cast<unsigned>(form->width),
                                 static_cast<unsigned>(form->height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // form->window stays 0 here, so a later destroy_form returns at once and the colours are not
    // freed twice.
    if (form->window == 0) {
        free_colours(session, &form->colours);
        return false;
    }
    set_form_properties(form, x, y);
    // The client window selects no events, so clicks on its bare background pass up to the form's
    // window, which does select them.
    attributes.event_mask = 0;
    form->client = XCreateWindow(session->display, form->window, form->client_x, form->client_y,
                                 static_cast<unsigned>(std::clamp(client_width, 1, LARGEST_SIZE)),
                                 static_cast<unsigned>(std::clamp(client_height, 1, LARGEST_SIZE)), 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XMapWindow(session->display, form->client);
    form->gc = XCreateGC(session->display, form->window, 0, nullptr);
    if (form->framed)
        form->frame_draw = XftDrawCreate(session->display, form->window,
                                         DefaultVisual(session->display, session->screen),
                                         DefaultColormap(session->display, session->screen));
    for (form_control &control : form->controls)
        create_control_window(form, &control);
    form->focus = initial_focus(form);
    return true;
}

// Hands the keyboard focus back to where it was, if it is still ours.
static void give_focus_back(modal_form *form)
{
    if (!form->took_focus || form->destroyed)
        return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(form->session->display, &focus, &revert);
    if (x_window_within(form->session, focus, form->window))
        XSetInputFocus(form->session->display, form->focus_before, RevertToPointerRoot, CurrentTime);
}

void destroy_form(modal_form *form)
{
    x_session *session = form->session;
    if (form->window == 0)
        return;
    // Has to come before the window is destroyed: the test is whether the focus lies within
    // form->window, and destroying that window would move the focus away.
    give_focus_back(form);
    for (form_control &control : form->controls)
        if (control.draw != nullptr) {
            XftDrawDestroy(control.draw);
            control.draw = nullptr;
        }
    if (form->frame_draw != nullptr)
        XftDrawDestroy(form->frame_draw);
    form->frame_draw = nullptr;
    if (form->gc != nullptr)
        XFreeGC(session->display, form->gc);
    form->gc = nullptr;
    // Destroying the top window takes the client area and the controls with it, so they are not
    // destroyed singly. When form->destroyed is set the window has already gone, and asking again
    // would be an X error.
    if (!form->destroyed)
        XDestroyWindow(session->display, form->window);
    free_colours(session, &form->colours);
    // The round trip brings the events caused by the destruction into the queue, where
    // drop_form_events can find them. Without it they could arrive after the clearing.
    XSync(session->display, False);
    drop_form_events(form);
    // Cleared last, since the steps above still need the id. A second call then finds 0 and does
    // nothing.
    form->window = 0;
}

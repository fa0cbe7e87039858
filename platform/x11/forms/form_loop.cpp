// The modal loop of a form: events in, commands out. Key presses sent by
// another client (send_event) count like typed ones, so a form can be
// answered while another program holds the keyboard.
#include <X11/keysym.h>

#include "modal_form.h"

form_control *find_form_control(modal_form *form, int id)
{
    for (form_control &control : form->controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

static form_control *control_of_window(modal_form *form, Window window)
{
    for (form_control &control : form->controls)
        if (control.window == window)
            return &control;
    return nullptr;
}

void end_form(modal_form *form)
{
    form->ended = true;
}

static void send_command(modal_form *form, int id)
{
    const form_control *control = find_form_control(form, id);
    form->on_command(form, id, control != nullptr ? control->window : 0, form->context);
}

static int default_command(const modal_form *form)
{
    for (const form_control &control : form->controls)
        if (control.kind == BUTTON_CONTROL && control.visible && control.is_default)
            return control.id;
    return OK_COMMAND;
}

static void set_focus(modal_form *form, int index)
{
    const int before = form->focus;
    form->focus = index;
    if (before >= 0 && before != index)
        draw_form_control(form, &form->controls[static_cast<std::size_t>(before)]);
    if (index >= 0)
        draw_form_control(form, &form->controls[static_cast<std::size_t>(index)]);
}

// The next (step 1) or previous (step -1) tab stop, round the end.
static void move_focus(modal_form *form, int step)
{
    const int count = static_cast<int>(form->controls.size());
    for (int moved = 1; moved <= count; moved++) {
        const int index = ((form->focus + step * moved) % count + count) % count;
        const form_control &control = form->controls[static_cast<std::size_t>(index)];
        if (control.visible && control.tab_stop) {
            set_focus(form, index);
            return;
        }
    }
}

static void on_key(modal_form *form, XKeyEvent *key)
{
    const KeySym symbol = XLookupKeysym(key, 0);
    switch (symbol) {
    case XK_Return:
    case XK_KP_Enter:
        send_command(form, default_command(form));
        break;
    case XK_Escape:
        send_command(form, CANCEL_COMMAND);
        break;
    case XK_Tab:
        move_focus(form, (key->state & ShiftMask) ? -1 : 1);
        break;
    case XK_ISO_Left_Tab:
        move_focus(form, -1);
        break;
    case XK_space:
        if (form->focus >= 0 && form->controls[static_cast<std::size_t>(form->focus)].kind == BUTTON_CONTROL)
            send_command(form, form->controls[static_cast<std::size_t>(form->focus)].id);
        break;
    default:
        break;
    }
}

// A click is a press and a release of the first button on the same push
// button (or on the close box we draw).
static void on_button_press(modal_form *form, XButtonEvent *button)
{
    if (button->button != Button1)
        return;
    if (button->window == form->window) {
        form->close_box_pressed = on_close_box(form, button->x, button->y);
        return;
    }
    form_control *control = control_of_window(form, button->window);
    if (control == nullptr || control->kind != BUTTON_CONTROL)
        return;
    control->pressed = true;
    const int index = static_cast<int>(control - form->controls.data());
    if (control->tab_stop)
        set_focus(form, index);
    else
        draw_form_control(form, control);
}

static void on_button_release(modal_form *form, XButtonEvent *button)
{
    if (button->button != Button1)
        return;
    if (form->close_box_pressed) {
        form->close_box_pressed = false;
        if (button->window == form->window && on_close_box(form, button->x, button->y))
            send_command(form, CANCEL_COMMAND);
        return;
    }
    form_control *control = control_of_window(form, button->window);
    if (control == nullptr || !control->pressed)
        return;
    control->pressed = false;
    draw_form_control(form, control);
    if (button->x >= 0 && button->y >= 0 && button->x < control->width && button->y < control->height)
        send_command(form, control->id);
}

// Whether another client holds the keyboard: our own short grab fails then.
static bool keyboard_grabbed_elsewhere(const modal_form *form)
{
    Display *display = form->session->display;
    if (XGrabKeyboard(display, form->window, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess)
        return true;
    XUngrabKeyboard(display, CurrentTime);
    return false;
}

// Without a window manager nobody gives the form the keyboard, so it takes
// it, but only from nobody or from its owner, and not while another client
// holds the keyboard: never from another program (a full-screen saver would
// take that as being switched away from).
static void take_focus(modal_form *form)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(form->session->display, &focus, &revert);
    const bool nobody_has_it = focus == None || focus == PointerRoot || focus == form->session->root;
    const bool owner_has_it = form->owner != 0 && x_window_within(form->session, focus, form->owner);
    if ((!nobody_has_it && !owner_has_it) || keyboard_grabbed_elsewhere(form))
        return;
    form->focus_before = focus;
    form->took_focus = true;
    XSetInputFocus(form->session->display, form->window, RevertToPointerRoot, CurrentTime);
}

static void on_event(modal_form *form, XEvent *event)
{
    const x_session *session = form->session;
    switch (event->type) {
    case Expose:
        if (event->xexpose.count != 0)
            break;
        if (event->xexpose.window == form->window)
            draw_form_frame(form);
        else if (const form_control *control = control_of_window(form, event->xexpose.window))
            draw_form_control(form, control);
        break;
    case MapNotify:
        if (event->xmap.window == form->window && !form->took_focus)
            take_focus(form);
        break;
    case DestroyNotify:
        if (event->xdestroywindow.window == form->window)
            form->destroyed = true;
        break;
    case KeyPress:
        on_key(form, &event->xkey);
        break;
    case ButtonPress:
        on_button_press(form, &event->xbutton);
        break;
    case ButtonRelease:
        on_button_release(form, &event->xbutton);
        break;
    case ClientMessage:
        if (event->xclient.message_type == session->wm_protocols && event->xclient.format == 32 &&
            static_cast<Atom>(event->xclient.data.l[0]) == session->wm_delete_window)
            send_command(form, CANCEL_COMMAND);
        break;
    default:
        break;
    }
}

// The form's own events. A form shown from inside another form's command
// leaves the outer one's events queued for when its loop goes on.
static Bool for_this_form(Display *display, XEvent *event, XPointer form_pointer)
{
    (void)display;
    const modal_form *form = reinterpret_cast<const modal_form *>(form_pointer);
    const Window window = event->xany.window;
    if (event->type == MappingNotify || window == form->window || window == form->client)
        return True;
    for (const form_control &control : form->controls)
        if (control.window == window)
            return True;
    return False;
}

void run_form(modal_form *form)
{
    XMapRaised(form->session->display, form->window);
    while (!form->ended && !form->destroyed) {
        XEvent event;
        XIfEvent(form->session->display, &event, for_this_form, reinterpret_cast<XPointer>(form));
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
        else
            on_event(form, &event);
    }
}

void drop_form_events(modal_form *form)
{
    XEvent event;
    while (XCheckIfEvent(form->session->display, &event, for_this_form, reinterpret_cast<XPointer>(form))) {
    }
}

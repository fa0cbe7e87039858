/*
 * Builds the set of key codes that count as modifiers, either by compiling a keymap and asking it
 * for the first symbol of each code, or from a fixed list of kernel codes. Both ways clear the set
 * before filling it with plain Linux codes, so the code in a key event can be tested against it
 * directly.
 */
#include "ending_keys.h"

#include <cstring>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

// The keysyms Allegro's X11 keyboard counts as modifiers: shift, control,
// alt and AltGr, the Windows (Super or Meta) and menu keys, the three locks.
static bool modifier_keysym(xkb_keysym_t symbol)
{
    switch (symbol) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_ISO_Level3_Shift:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
    case XKB_KEY_Menu:
    case XKB_KEY_Scroll_Lock:
    case XKB_KEY_Num_Lock:
    case XKB_KEY_Caps_Lock:
        return true;
    default:
        return false;
    }
}

// XKB numbers a key by its Linux code plus 8.
#define XKB_KEY_CODE_OFFSET 8

bool read_modifier_keys(const char *keymap, std::size_t size, key_set *modifiers)
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (context == nullptr)
        return false;
    // strnlen ends the text at its first NUL, or at size when it has none, so nothing beyond the
    // given bytes is read.
    xkb_keymap *compiled = xkb_keymap_new_from_buffer(context, keymap, strnlen(keymap, size),
                                                      XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The compiled keymap holds its own reference to the context.
    xkb_context_unref(context);
    if (compiled == nullptr)
        return false;
    modifiers->reset();
    for (std::size_t code = 0; code < KEY_CODE_COUNT; code++) {
        // Left shift is Linux code 42, looked up as XKB key 50. A key with no symbol at this level
        // gives 0 and is left out; symbols[0] is read only after that test.
        const xkb_keysym_t *symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(compiled, static_cast<xkb_keycode_t>(code + XKB_KEY_CODE_OFFSET), 0, 0,
                                             &symbols) > 0 &&
            modifier_keysym(symbols[0]))
            modifiers->set(code);
    }
    xkb_keymap_unref(compiled);
    return true;
}

void standard_modifier_keys(key_set *modifiers)
{
    modifiers->reset();
    for (int code : {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_LEFTALT, KEY_RIGHTALT,
                     KEY_LEFTMETA, KEY_RIGHTMETA, KEY_COMPOSE, KEY_MENU, KEY_SCROLLLOCK, KEY_NUMLOCK, KEY_CAPSLOCK})
        modifiers->set(static_cast<std::size_t>(code));
}

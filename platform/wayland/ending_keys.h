// Which key presses end the Wayland run: every key but the modifier and lock
// keys, as in the X11 run, where Allegro's keyboard keeps out of its buffer
// the keys whose first keysym is one of them.
#ifndef SORVANE_ENDING_KEYS_H
#define SORVANE_ENDING_KEYS_H

#include <bitset>
#include <cstddef>

// The Linux input codes a wl_keyboard.key event may carry (KEY_MAX + 1).
#define KEY_CODE_COUNT 768
typedef std::bitset<KEY_CODE_COUNT> key_set;

// The keys a keymap (XKB's text form, `size` bytes at most) makes modifier
// or lock keys, told by the keysym of each key's first level in its first
// layout; false, with `modifiers` untouched, when it cannot be read.
bool read_modifier_keys(const char *keymap, std::size_t size, key_set *modifiers);
// The kernel's codes of those keys, for a keyboard that gives no keymap.
void standard_modifier_keys(key_set *modifiers);

#endif

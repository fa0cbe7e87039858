#!/usr/bin/env bash
# A 32-bit Wine loader that cannot run here (a kernel that runs no 32-bit
# programs, an emulator gone) stops the Wine set-up with a reason: making the
# prefix fails, and so does configuring the 32-bit build's Wine tests, which
# names the loader. Neither goes on as if there were nothing to test.
#   loader_check_test.sh SOURCE_DIR ALLEGRO_PREFIX FONT
set -uo pipefail
source_dir=$1
allegro_prefix=$2
font=$3
work=$(mktemp -d /tmp/sorvane-loader-check-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

# An ELF header no kernel starts: the shell says "cannot execute binary file".
loader=$work/wine
{ printf '\177ELF\001\001\001'; head -c 57 /dev/zero; } >"$loader"
chmod +x "$loader"

if "$source_dir/tests/wine/make_prefix.sh" "$loader" "$work/prefix" "$font" win32 >"$work/prefix.log" 2>&1; then
    fail "make_prefix.sh made a prefix with a loader that cannot run:"
    cat "$work/prefix.log"
fi

# A 32-bit Windows build as the configuration finds one: a PE header of an
# i386 program and its test copies beside it.
mkdir -p "$work/windows/tests"
{ printf 'MZ'; head -c 58 /dev/zero; printf '\100\000\000\000PE\000\000\114\001'; } >"$work/windows/sorvane.scr"
touch "$work/windows/tests/sorvane_without_graphics_modes.scr" "$work/windows/tests/sorvane_slow_end.scr"
options=(-DSORVANE_WINDOWS_SCR="$work/windows/sorvane.scr" -DSORVANE_WINE32_LOADER="$loader")
[ -z "$allegro_prefix" ] || options+=(-DSORVANE_ALLEGRO_PREFIX="$allegro_prefix")
if cmake -S "$source_dir" -B "$work/build" "${options[@]}" >"$work/configure.log" 2>&1; then
    fail "the configuration went on with a 32-bit loader that cannot run"
elif ! grep -q "The Wine loader $loader does not run here" "$work/configure.log"; then
    fail "the configuration failed without naming the loader:"
    cat "$work/configure.log"
fi
exit $failed

#!/usr/bin/env bash
# Builds the Windows screen saver with MinGW-w64 from the same sources as the
# Linux build, for 64-bit Windows (build-windows-x86_64/sorvane.scr) and for
# 32-bit Windows (build-windows/sorvane.scr), and the one installer that
# carries both, build-windows/sorvane-<version>-setup.exe, with NSIS, after
# installing what it needs (the cross compilers, NSIS, and Wine for the
# tests). Allegro and FreeType are built from Debian's source packages once
# per machine (tools/deps/). The packages are listed in
# tools/packages-windows.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t packages < <(grep -v '^#' tools/packages-windows.txt | sed '/^$/d')
tools/install-packages.sh "${packages[@]}"

# Only Windows' own DLLs may be imported: everything else is linked in.
check_imports() {  # check_imports <executable> <triplet>
    local dll bad=0
    while read -r dll; do
        case "${dll,,}" in
        kernel32.dll | user32.dll | gdi32.dll | comdlg32.dll | ole32.dll | dinput.dll | ddraw.dll | winmm.dll | \
            dsound.dll | msvcrt.dll | advapi32.dll | shell32.dll) ;;
        *) echo "build-windows: $1 needs $dll" >&2; bad=1 ;;
        esac
    done < <("$2-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p')
    return $bad
}

build() {  # build <toolchain file> <build directory> [CMake option...]
    local toolchain=$1 directory=$2 triplet freetype allegro
    shift 2
    triplet=$(sed -n 's/^set(SORVANE_MINGW_TRIPLET \([^)]*\))/\1/p' "$toolchain")
    freetype=$(tools/deps/freetype-windows.sh "$toolchain")
    allegro=$(tools/deps/allegro-windows.sh "$toolchain")
    # The libraries are looked for again: a new patch or toolchain gives a new prefix.
    cmake -S . -B "$directory" -U "SORVANE_ALLEGRO_*" -U "SORVANE_FREETYPE_*" \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/$toolchain" -DCMAKE_PREFIX_PATH="$allegro;$freetype" \
        -DCMAKE_BUILD_TYPE=Release -DSORVANE_WERROR=ON -DSORVANE_BENCH=OFF "$@" >/dev/null
    cmake --build "$directory" -j"${SORVANE_JOBS:-2}"
    check_imports "$directory/sorvane.scr" "$triplet"
    check_imports "$directory/tests/picture/render_frames.exe" "$triplet"
}

# The 64-bit saver first: the 32-bit build's installer carries it.
build cmake/mingw-x86_64.cmake build-windows-x86_64
build cmake/mingw-i686.cmake build-windows -DSORVANE_SCR_X86_64="$PWD/build-windows-x86_64/sorvane.scr"
echo "Built build-windows/sorvane.scr and its installer, $(cd build-windows && ls sorvane-*-setup.exe)"

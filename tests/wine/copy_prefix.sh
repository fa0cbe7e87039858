#!/usr/bin/env bash
# Copies the run's Wine prefix for one test: the Windows system files (most
# of its 700 MB, which Wine only reads) as hard links, everything else (the
# registry, the Windows directory's own files, the users' folders) as copies
# of the test's own.
#   copy_prefix.sh PREFIX COPY
set -euo pipefail
prefix=$1
copy=$2
cp -al "$prefix" "$copy"
find "$copy" -type f ! -path "$copy/drive_c/windows/system32/*" ! -path "$copy/drive_c/windows/winsxs/*" \
    -exec sh -c 'for file; do cp -p "$file" "$file.copy" && mv "$file.copy" "$file"; done' sh {} +

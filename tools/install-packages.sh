#!/usr/bin/env bash
# Installs those of the Debian packages named that are missing, with sudo
# unless run as root; a package of another architecture (name:i386) gets its
# architecture added first.
#   tools/install-packages.sh PACKAGE...
set -euo pipefail

missing=()
for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

echo "Installing: ${missing[*]}" >&2
sudo_command=""
[ "$(id -u)" -eq 0 ] || sudo_command="sudo"
for package in "${missing[@]}"; do
    case "$package" in
    *:*)
        architecture=${package#*:}
        dpkg --print-foreign-architectures | grep -qx "$architecture" ||
            $sudo_command dpkg --add-architecture "$architecture"
        ;;
    esac
done
$sudo_command apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo_command apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null

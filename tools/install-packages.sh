#!/usr/bin/env bash
# Installs those of the Debian packages named that are missing, with sudo
# unless run as root; a package of another architecture (name:i386) gets its
# architecture added first.
#   tools/install-packages.sh PACKAGE...
set -euo pipefail

# One query for all (a dpkg call per package costs seconds on a busy machine):
# a name with an architecture is installed for that one, a name without for
# the machine's own or for all.
native=$(dpkg --print-architecture)
declare -A installed
while read -r status name architecture; do
    [ "$status" = ii ] || continue
    installed["$name:$architecture"]=1
    case "$architecture" in "$native" | all) installed["$name"]=1 ;; esac
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Architecture}\n' "$@" 2>/dev/null || true)
missing=()
for package in "$@"; do
    [ -n "${installed[$package]:-}" ] || missing+=("$package")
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

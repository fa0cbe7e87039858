#!/usr/bin/env bash
# Sets up and builds Sorvane, then makes the Debian package
# build/sorvane_<version>_amd64.deb and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

(cd build && cpack -G DEB >/dev/null)
package=$(ls -t build/sorvane_*_amd64.deb | head -n1)
lintian --fail-on error "$package"
echo "The package: $package"

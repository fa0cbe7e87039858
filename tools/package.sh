#!/usr/bin/env bash
# Sets up and builds what the Debian package holds (the program, its font and
# its manual page; no tests, no benchmarks) in build-package/, makes the package
# build-package/sorvane_<version>_<architecture>.deb there and checks it with
# lintian, which must find neither an error nor a warning.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build-package -DSORVANE_TESTS=OFF -DSORVANE_BENCH=OFF

(cd build-package && cpack -G DEB >/dev/null)
package=$(ls -t build-package/sorvane_*_"$(dpkg --print-architecture)".deb | head -n1)
lintian --fail-on error,warning "$package"
echo "The package: $package"

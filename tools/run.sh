#!/usr/bin/env bash
# Builds the viewer and opens the named texture, or a bundled sample.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/install-deps.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/release" -j "$(nproc)" --target ruvoruraz
if [ $# -eq 0 ]; then
  set -- "$here/samples/rings_dxt5.paa"
fi
exec "$here/build/release/viewer/ruvoruraz" "$@"

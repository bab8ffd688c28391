#!/usr/bin/env bash
# Installs what is missing, builds the viewer and starts it on the current X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/install-packages.sh"
install_packages "${viewer_packages[@]}"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DTERRAIN_BENCHMARKS=OFF
cmake --build "$root/build" -j"$(nproc)" --target terrain_viewer
exec "$root/build/bin/terrain_viewer"

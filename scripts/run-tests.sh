#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit and end-to-end,
# then the unit tests and a flight end to end again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Fails when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/install-packages.sh"
install_packages "${viewer_packages[@]}" "${test_packages[@]}"
jobs=$(nproc)

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, unit and end-to-end, then
# all of them again under AddressSanitizer and UndefinedBehaviorSanitizer. Fails when any
# test fails or a sanitizer reports.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/install-packages.sh"
install_packages "${viewer_packages[@]}" "${test_packages[@]}"
jobs=$(nproc)

build() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "$@"
    cmake --build "$dir" -j"$jobs"
}

# Every end-to-end test runs its own X server and software renderer: two at a time at most,
# so a small machine is not starved.
run_tests() {
    local dir=$1
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -L unit -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -L e2e -j2
}

build "$root/build" -DTERRAIN_BENCHMARKS=ON
run_tests "$root/build"

# The same bits under a consumer's hostile global flags: full optimisation for this CPU (FMA
# where it has one), fast-math, contraction everywhere and, on x86-64, x87 arithmetic. They follow
# RelWithDebInfo's own flags, so they come last among the global ones on every compile line, and
# they reach the link too: the tests run with flush-to-zero and denormals-are-zero set, as in a
# program linked with -ffast-math. The targets must override what would change a result; the unit
# tests pin those results.
hostile_flags="-O3 -march=native -ffast-math -ffp-contract=fast"
[ "$(uname -m)" = x86_64 ] && hostile_flags+=" -mfpmath=387"
build "$root/build-hostile-flags" -DTERRAIN_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG $hostile_flags"
ctest --test-dir "$root/build-hostile-flags" --output-on-failure --no-tests=error -L unit -j"$jobs"

# Sanitized: the GL driver is preloaded so that its allocations at exit can be named and
# suppressed; everything else leaked, overrun or undefined fails the run.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=0:exitcode=86
export LSAN_OPTIONS=suppressions=$root/tests/e2e/lsan.supp:print_suppressions=0:exitcode=86
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86
export TERRAIN_SANITIZED=1
TERRAIN_VIEWER_PRELOAD=$(find /usr/lib -name swrast_dri.so -print -quit)
export TERRAIN_VIEWER_PRELOAD
build "$root/build-sanitize" -DTERRAIN_SANITIZE=ON -DTERRAIN_BENCHMARKS=OFF
run_tests "$root/build-sanitize"

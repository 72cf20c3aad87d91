#!/usr/bin/env bash
# Installs what is missing, builds, then starts the program ("run"), runs the
# whole test suite headless ("test") or runs one fuzz target ("fuzz").
# Fast when everything is in place.
#   scripts/setup.sh run [program arguments]
#   scripts/setup.sh test
#   scripts/setup.sh fuzz TARGET [libFuzzer options, e.g. -max_total_time=600]
# Environment: BUILD_DIR (default build), TQ_SANITIZE=1 for an ASan+UBSan build
# in build-sanitize/, whose test run also checks for leaks.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
action=${1:-test}
shift || true
build_dir=${BUILD_DIR:-$here/build}
sanitize=${TQ_SANITIZE:-0}
[ "$sanitize" = 1 ] && [ -z "${BUILD_DIR:-}" ] && build_dir=$here/build-sanitize

packages=(cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgl-dev fonts-liberation)
case "$action" in
test)
    # The real-window checks; the validators of the desktop entry and the
    # metainfo; dpkg-shlibdeps for the package check.
    packages+=(xvfb xauth xdotool desktop-file-utils appstream dpkg-dev)
    ;;
fuzz)
    # libFuzzer comes with clang's run-time libraries.
    packages+=(clang libclang-rt-14-dev)
    [ -z "${BUILD_DIR:-}" ] && build_dir=$here/build-fuzz
    ;;
esac

"$here/scripts/install-missing.sh" "${packages[@]}"

if [ "$action" = fuzz ]; then
    target=${1:?usage: $0 fuzz TARGET [libFuzzer options]}
    shift
    if [ ! -f "$build_dir/build.ninja" ]; then
        CXX=clang++ cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DTQ_FUZZ=ON
    fi
    cmake --build "$build_dir" -j "$(nproc)" --target "fuzz_$target"
    # New inputs go to the work corpus in the build folder; the seeds stay as
    # they are. A crash input lands in crashes/TARGET/: copy it to
    # tests/fuzz/TARGET/regressions/ once its fault is fixed.
    mkdir -p "$build_dir/corpus/$target" "$build_dir/crashes/$target"
    exec "$build_dir/bin/fuzz_$target" -artifact_prefix="$build_dir/crashes/$target/" "$@" \
        "$build_dir/corpus/$target" "$here/tests/fuzz/$target/seeds"
fi

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTQ_SANITIZE=$([ "$sanitize" = 1 ] && echo ON || echo OFF)
fi
cmake --build "$build_dir" -j "$(nproc)"

case "$action" in
run)
    exec "$build_dir/bin/textquarry" "$@"
    ;;
test)
    export QT_QPA_PLATFORM=offscreen
    if [ "$sanitize" = 1 ]; then
        # Any finding fails the test that made it; leaks are looked for at
        # every program's end. The suppressions cover faults inside Qt and
        # the system libraries only, each with its reason.
        export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1
        export LSAN_OPTIONS=suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0
        export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    fi
    cd "$build_dir"
    ctest --output-on-failure -j "$(nproc)" --timeout 300
    ;;
*)
    echo "usage: $0 run|test|fuzz TARGET" >&2
    exit 2
    ;;
esac

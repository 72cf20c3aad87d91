#!/usr/bin/env bash
# Installs what is missing, builds, then starts the program ("run") or runs
# the whole test suite headless ("test"). Fast when everything is in place.
#   scripts/setup.sh run [program arguments]
#   scripts/setup.sh test
# Environment: BUILD_DIR (default build), TQ_SANITIZE=1 for an ASan+UBSan build.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
action=${1:-test}
shift || true
build_dir=${BUILD_DIR:-$here/build}
sanitize=${TQ_SANITIZE:-0}
[ "$sanitize" = 1 ] && [ -z "${BUILD_DIR:-}" ] && build_dir=$here/build-sanitize

packages=(cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgl-dev fonts-liberation)
if [ "$action" = test ]; then
    # The real-window checks; the validators of the desktop entry and the
    # metainfo; dpkg-shlibdeps for the package check.
    packages+=(xvfb xauth xdotool desktop-file-utils appstream dpkg-dev)
fi

"$here/scripts/install-missing.sh" "${packages[@]}"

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
    cd "$build_dir"
    ctest --output-on-failure -j "$(nproc)" --timeout 300
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

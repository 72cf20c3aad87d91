#!/usr/bin/env bash
# The command-line tool must load Qt Core alone: no window library may appear
# among the shared libraries it needs.
set -euo pipefail
tool=$1
needed=$(readelf -d "$tool" | grep NEEDED)
echo "$needed"
if grep -qE 'Qt6(Gui|Widgets)' <<<"$needed"; then
    echo "textquarry-cli needs a window library"
    exit 1
fi
grep -q 'Qt6Core' <<<"$needed"

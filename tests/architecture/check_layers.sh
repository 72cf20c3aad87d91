#!/usr/bin/env bash
# Fails when a library includes a header of a library above it. The libraries
# from the bottom up: engine, services, the window's run, then results and
# mainwindow side by side; the command-line tool sits on the engine alone.
set -euo pipefail
src=$1
status=0
allowed() {
    case $1 in
    engine) echo "engine" ;;
    services) echo "engine services" ;;
    run) echo "engine services run" ;;
    results) echo "engine services results" ;;
    mainwindow) echo "engine services run mainwindow" ;;
    cli) echo "engine cli" ;;
    app) echo "engine services run results mainwindow" ;;
    esac
}
for dir in engine services run results mainwindow cli app; do
    ok=$(allowed "$dir")
    while IFS=: read -r file _ include; do
        target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$include")
        if [[ " $ok " != *" $target "* ]]; then
            echo "$file includes $target: $include"
            status=1
        fi
    done < <(grep -rnE '#include "[a-z]+/' "$src/$dir" || true)
done
# The engine's internal headers stay inside the engine.
while IFS= read -r hit; do
    echo "engine-internal header used outside the engine: $hit"
    status=1
done < <(grep -rnE '#include "engine/(LineScan|LineAccess|CandidateScan|RowEmitter|UnitSource)\.h"' "$src" --exclude-dir=engine || true)
[ $status = 0 ] && echo "layers in order"
exit $status

#!/usr/bin/env bash
# The layout's rules, checked on the includes of src/:
# - every folder includes only itself and the folders below it. From the
#   bottom up: the engine's system, text, rows, then search and save side by
#   side, walk beside them on system alone; then services, the window's run,
#   results and mainwindow; the command-line tool sits on the engine alone;
# - the engine's scanning internals stay inside its search layer;
# - no module (a header and its source) reaches itself through others.
set -euo pipefail
src=$1
status=0

allowed() {
    local engine="engine/system engine/text engine/rows engine/search engine/walk engine/save"
    case $1 in
    engine/system) echo "engine/system" ;;
    engine/text) echo "engine/system engine/text" ;;
    engine/rows) echo "engine/system engine/text engine/rows" ;;
    engine/search) echo "engine/system engine/text engine/rows engine/search" ;;
    engine/walk) echo "engine/system engine/walk" ;;
    engine/save) echo "engine/system engine/text engine/rows engine/save" ;;
    services) echo "$engine services" ;;
    run) echo "$engine services run" ;;
    results) echo "$engine services results" ;;
    mainwindow) echo "$engine services run mainwindow" ;;
    cli) echo "$engine cli" ;;
    app) echo "$engine services run results mainwindow" ;;
    esac
}

# The folder of an include path as the sources write it ("engine/text/X.h"
# gives engine/text, "services/X.h" services).
folder_of() {
    case $1 in
    engine/*/*) echo "${1%/*}" ;;
    */*) echo "${1%%/*}" ;;
    esac
}

layers="engine/system engine/text engine/rows engine/search engine/walk engine/save"
layers="$layers services run results mainwindow cli app"
for dir in $layers; do
    [ -d "$src/$dir" ] || continue
    ok=$(allowed "$dir")
    while IFS=: read -r file _ include; do
        path=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$include")
        target=$(folder_of "$path")
        if [[ " $ok " != *" $target "* ]]; then
            echo "$file includes $path, from above its layer"
            status=1
        fi
    done < <(grep -rnE '#include "[a-z]+/' "$src/$dir" --include='*.h' --include='*.cpp' |
        grep -vE "^$src/$dir/[^/:]+/" || true)
done

# The line scan's internals are the search layer's own.
while IFS= read -r hit; do
    echo "scanning internals used outside the search layer: $hit"
    status=1
done < <(grep -rnE '#include "engine/(search/(LineScan|RowEmitter)|text/(LineAccess|CandidateScan|UnitSource|ScanStorage))\.h"' \
    "$src" --exclude-dir=engine || true)

# Every include between modules as an edge for tsort, which finds loops.
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS=: read -r file _ include; do
    path=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$include")
    dir=$(dirname "$file")
    if [ -f "$dir/$path" ]; then
        target="$dir/$path"
    elif [ -f "$src/$path" ]; then
        target="$src/$path"
    else
        continue
    fi
    from=${file%.*}
    to=$(realpath -s --relative-to=. "${target%.*}")
    from=$(realpath -s --relative-to=. "$from")
    [ "$from" != "$to" ] && echo "$from $to" >>"$edges"
done < <(grep -rnE '#include "[^"]+\.h"' "$src" --include='*.h' --include='*.cpp')
if ! tsort "$edges" >/dev/null 2>"$edges.loops"; then
    echo "modules that reach themselves through their includes:"
    cat "$edges.loops"
    status=1
fi
rm -f "$edges.loops"

[ $status = 0 ] && echo "layers in order, no module includes itself round a loop"
exit $status

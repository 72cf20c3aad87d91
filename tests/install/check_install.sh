#!/usr/bin/env bash
# Installs the build into a temporary folder (DESTDIR, an unusual prefix) and
# checks what a user gets: the layout, the icon sizes, the samples byte for
# byte, no path into the build tree, the desktop entry and metainfo through
# their validators, readable manual pages, the installed textquarry-cli on the
# installed samples, and the installed window program finding its samples.
#   check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build_dir=$1
source_dir=$2
. "$source_dir/tests/install/layout.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/textquarry
root=$work/root$prefix
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

DESTDIR=$work/root cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log"

# The layout: exactly the expected files, nothing more.
expected_layout >"$work/expected"
(cd "$root" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort >"$work/installed"
if ! diff -u "$work/expected" "$work/installed" >"$work/layout.diff"; then
    fail "the installed files differ from the layout (- expected, + installed):"
    cat "$work/layout.diff"
fi

# Each icon is as large as its folder says.
for icon in "$root"/share/icons/hicolor/*x*/apps/textquarry.png; do
    folder=${icon%/apps/*}
    folder=${folder##*/}
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
    [ "${width}x${height}" = "$folder" ] || fail "$folder icon is ${width}x${height}"
done

for sample in "$source_dir"/samples/*; do
    cmp -s "$sample" "$root/share/textquarry/Samples/${sample##*/}" ||
        fail "sample ${sample##*/} changed on install"
done

for program in textquarry textquarry-cli; do
    [ -x "$root/bin/$program" ] || fail "bin/$program is not executable"
    if command -v readelf >/dev/null; then
        search_path=$(readelf -d "$root/bin/$program" | grep -E 'R(UN)?PATH' || true)
        ! grep -qF "$build_dir" <<<"$search_path" ||
            fail "bin/$program looks for libraries in the build tree: $search_path"
    fi
done

# The validators: skipped, and said so, only where they are not installed.
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/textquarry.desktop" ||
        fail "desktop-file-validate rejects the desktop entry"
else
    echo "SKIP (validators): desktop-file-validate is not installed"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 || {
        fail "appstreamcli rejects the metainfo"
        cat "$work/appstream.log"
    }
else
    echo "SKIP (validators): appstreamcli is not installed"
fi

if command -v groff >/dev/null; then
    for page in "$root"/share/man/man1/*.1.gz; do
        warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
        [ -z "$warnings" ] || fail "${page##*/} formats with warnings: $warnings"
    done
fi

# The installed tool on the installed samples gives the rows the built tool
# gives on the source samples (the files named in one order, so that the
# order of a folder listing plays no part).
samples=$(cd "$source_dir/samples" && ls | LC_ALL=C sort)
run_samples() {
    local tool=$1 folder=$2 names=()
    while read -r name; do names+=("$folder/$name"); done <<<"$samples"
    "$tool" -w Zorvan -m 3 -- "${names[@]}"
}
run_samples "$root/bin/textquarry-cli" "$root/share/textquarry/Samples" >"$work/installed.rows" ||
    fail "the installed textquarry-cli exits $? on the installed samples"
run_samples "$build_dir/bin/textquarry-cli" "$source_dir/samples" >"$work/built.rows" || true
grep -q Zorvan "$work/installed.rows" || fail "no row with the sample word from the installed tool"
cmp -s "$work/built.rows" "$work/installed.rows" ||
    fail "the installed tool's rows differ from the built tool's"

# The installed window program loads its samples from share/textquarry: the
# real-window check, run on the installed program.
set +e
"$source_dir/tests/e2e/run_e2e.sh" "$root/bin/textquarry" >"$work/e2e.log" 2>&1
status=$?
set -e
case $status in
0) echo "installed window program: $(tail -n 1 "$work/e2e.log")" ;;
77) echo "SKIP (installed window program): $(tail -n 1 "$work/e2e.log")" ;;
*)
    fail "the installed window program failed the real-window check:"
    cat "$work/e2e.log"
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures install check(s) failed"
    exit 1
fi
echo "PASS: the install into $prefix is complete and works"

#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks it:
# its name, that Depends names the package of every shared library the
# programs load (found by dpkg-shlibdeps) and the stand-in font, that it holds
# exactly the install layout under /usr, owned by root, with stripped programs.
# Exits 77 (skipped) where the Debian package tools are missing.
#   check_deb.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build_dir=$1
source_dir=$2
. "$source_dir/tests/install/layout.sh"

for tool in dpkg-deb dpkg-shlibdeps dpkg; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB failed"
    exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
deb=$work/out/textquarry_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no package named ${deb##*/}"; exit 1; }

# Depends: the package that holds each library the two programs need.
dpkg-deb -x "$deb" "$work/root"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names alone, alternatives included, one a line.
tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' >"$work/depends"
for program in textquarry textquarry-cli; do
    for library in $(readelf -d "$work/root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # awk reads to the end: ldconfig must not be cut off, which pipefail
        # would count as a failure.
        path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && !path {path = $NF} END {print path}')
        [ -n "$path" ] || { fail "$library of $program is not on this system"; continue; }
        # dpkg knows a library by the path its package gave, /lib or /usr/lib.
        owner=$({ dpkg -S "$(readlink -f "$path")" || dpkg -S "$path"; } 2>/dev/null |
            sed -n '1s/:.*//p') || true
        [ -n "$owner" ] || { fail "no package holds $library of $program"; continue; }
        grep -qxF "$owner" "$work/depends" ||
            fail "Depends lacks $owner, which holds $library of $program"
    done
done
grep -qxF fonts-liberation "$work/depends" || fail "Depends lacks fonts-liberation"

# The files: the install layout under /usr, nothing else, all root's.
expected_layout | sed 's|^|usr/|' >"$work/expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./||; /[^/]$/p' | LC_ALL=C sort >"$work/packaged"
if ! diff -u "$work/expected" "$work/packaged" >"$work/layout.diff"; then
    fail "the packaged files differ from the layout (- expected, + packaged):"
    cat "$work/layout.diff"
fi
owners=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || fail "entries not owned by root/root: $owners"
for program in textquarry textquarry-cli; do
    [ -x "$work/root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
    sections=$(readelf -S "$work/root/usr/bin/$program")
    ! grep -q '\.debug_' <<<"$sections" || fail "usr/bin/$program is not stripped"
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS: ${deb##*/} depends on its libraries and holds the install layout"

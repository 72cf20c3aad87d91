#!/usr/bin/env bash
# Checks the Debian package as a new user meets it, on a fresh Debian 12 root
# made with debootstrap in a temporary folder (run as root, by hand; it
# fetches about 200 MB of packages from the Debian mirror):
#   1. apt-get install ./textquarry_*.deb pulls in every dependency;
#   2. both programs start from /usr/bin: textquarry-cli on the installed
#      samples, textquarry in a real X server (Xvfb on this machine, its
#      socket shared with the root), where its window is found and
#      photographed, then the program is ended;
#   3. the menu entry appears in a desktop menu built by the freedesktop menu
#      rules from the installed desktop entry;
#   4. apt-get purge and autoremove leave no file behind: the root's files
#      are the same as before the install (package lists, logs and caches
#      aside).
#   scripts/check-deb-fresh-root.sh PACKAGE.deb [SCREENSHOT.png]
# Everything it mounts is unmounted and the root removed on exit.
set -euo pipefail

deb=$(readlink -f "$1")
screenshot=${2:-}
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "run as root" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-missing.sh" debootstrap xvfb xdotool x11-apps imagemagick

work=$(mktemp -d /var/tmp/textquarry-root.XXXXXX)
root=$work/root
mounts=()
. "$here/lib/x-session.sh"
cleanup() {
    set +e
    stop_x_server
    # Processes started inside the root (the program, should it still run).
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink /proc/"$pid"/root 2>/dev/null)" = "$root" ] && kill "$pid" 2>/dev/null
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}"; done
    # Only remove the root once nothing is mounted below it any more.
    if ! grep -q " $work" /proc/mounts; then rm -rf "$work"; else echo "left mounted: $work"; fi
}
trap cleanup EXIT
bind() {
    mkdir -p "$root$2"
    mount "${@:3}" "$1" "$root$2"
    mounts+=("$root$2")
}
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
step() { printf '\n== %s\n' "$*"; }

step "debootstrap bookworm (minbase) into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log"; exit 1; }
bind proc /proc -t proc
bind sysfs /sys -t sysfs
bind /dev /dev --bind
bind devpts /dev/pts -t devpts
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"

step "the menu checker (before the snapshot, so that it stays out of the comparison)"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    python3-xdg lxmenu-data >/dev/null

snapshot() {
    in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run \
        -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \
        -o -path /root \) -prune -o -print | LC_ALL=C sort
}
snapshot >"$work/before"

step "apt-get install ./${deb##*/}"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "./tmp/${deb##*/}" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
sed -n '/^The following NEW/,/^[0-9]* upgraded/p' "$work/install.log"
in_root dpkg -s textquarry | grep -E '^(Status|Version|Depends):'

step "textquarry-cli from /usr/bin on the installed samples"
in_root sh -c 'cd /usr/share/textquarry/Samples && textquarry-cli -w Zorvan -m 3 -- *' | sed -n 1,8p
in_root textquarry-cli --version

step "textquarry from /usr/bin in a real X server"
start_x_server 1024x768 "$work/xvfb.log" || { cat "$work/xvfb.log"; exit 1; }
bind /tmp/.X11-unix /tmp/.X11-unix --bind
mkdir -m 700 "$root/tmp/runtime"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY=":$display" \
    XDG_RUNTIME_DIR=/tmp/runtime textquarry >"$work/program.log" 2>&1 &
program_pid=$!
window=$(wait_window Textquarry) || { cat "$work/program.log"; exit 1; }
echo "window $window: $(xdotool getwindowname "$window")," \
    "$(xdotool getwindowgeometry "$window" | tail -n 1 | sed 's/^ *//')"
sleep 1
if [ -n "$screenshot" ]; then
    xwd -silent -root | convert xwd:- "$screenshot"
    echo "screenshot: $screenshot"
fi
# No window manager runs to close the window, so the program is ended.
kill "$program_pid"
wait "$program_pid" || true
if [ -s "$work/program.log" ]; then
    echo "the program said:"
    cat "$work/program.log"
fi
umount "$root/tmp/.X11-unix" && unset 'mounts[${#mounts[@]}-1]'

step "the menu entry, as the freedesktop menu rules place it"
in_root python3 - <<'EOF'
import xdg.Menu
menu = xdg.Menu.parse("/etc/xdg/menus/lxde-applications.menu")
def walk(submenu, path):
    for entry in submenu.getEntries():
        if isinstance(entry, xdg.Menu.Menu):
            yield from walk(entry, path + [entry.getName()])
        elif isinstance(entry, xdg.Menu.MenuEntry):
            yield path, entry
found = [(p, e) for p, e in walk(menu, []) if e.DesktopFileID == "textquarry.desktop"]
for path, entry in found:
    d = entry.DesktopEntry
    print(" > ".join(path), ">", d.getName(), "|", d.getComment(), "| Exec:", d.getExec(),
          "| Icon:", d.getIcon())
raise SystemExit(0 if found else "textquarry.desktop is in no menu")
EOF

step "apt-get purge textquarry, then autoremove --purge its dependencies"
in_root dpkg -L textquarry >"$work/files"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y textquarry >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; exit 1; }
left=0
while read -r path; do
    [ -f "$root$path" ] && { echo "left behind: $path"; left=1; }
done <"$work/files"
in_root env DEBIAN_FRONTEND=noninteractive apt-get autoremove --purge -y >"$work/autoremove.log" 2>&1
grep -E '^[0-9]+ upgraded' "$work/purge.log" "$work/autoremove.log" | sed 's/^.*log://'
snapshot >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/left.diff"; then
    echo "the root differs from before the install (< before, > after):"
    cat "$work/left.diff"
    left=1
fi
[ "$left" -eq 0 ] || exit 1
echo "nothing left behind: the root's $(wc -l <"$work/after") files and folders are as before"

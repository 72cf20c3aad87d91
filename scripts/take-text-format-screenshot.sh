#!/usr/bin/env bash
# Photographs the main window of the real program in Xvfb with the sample
# files loaded and the file list's context menu open, "Linux text" ticked.
#   scripts/take-text-format-screenshot.sh PROGRAM OUTPUT_FILE
set -euo pipefail
program=$(readlink -f "$1")
out=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-missing.sh" xvfb xdotool x11-apps imagemagick fonts-liberation

work=$(mktemp -d)
. "$here/lib/x-session.sh"
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    stop_x_server
    rm -rf "$work"
}
trap cleanup EXIT

start_x_server 1280x800 "$work/xvfb.log" || { cat "$work/xvfb.log"; exit 1; }
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Textquarry]\nText%%20Format=linux\n' >"$XDG_CONFIG_HOME/Velmorra.ini"

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
main=$(wait_window Textquarry)
sleep 1
# "Load Sample/Example Files", No to opening their folder.
click "$main" 400 262
question=$(wait_window Textquarry)
xdotool windowfocus --sync "$question" 2>/dev/null || true
xdotool key --clearmodifiers n
sleep 0.5
# The menu of the file list, opened with the right button over a row.
xdotool mousemove --window "$main" 120 70 click 3
sleep 2
# The menu is a window of its own: the screen is photographed, then cut to
# the main window.
eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "$out: ${WIDTH}x${HEIGHT} pixels"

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
trap end_x_session EXIT

start_x_server 1280x800 "$work/xvfb.log" || { cat "$work/xvfb.log"; exit 1; }
use_private_home
unset QT_SCALE_FACTOR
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

#!/usr/bin/env bash
# Photographs both windows of the real program in Xvfb, the main window with
# the samples loaded and the results window after a run, at a device pixel
# ratio of SCALE (QT_SCALE_FACTOR), with whatever font stands in for Arial
# (fc-match Arial tells; Liberation Sans on Debian with fonts-liberation).
#   scripts/take-screenshots.sh PROGRAM OUTPUT_FOLDER [SCALE]
# Writes OUTPUT_FOLDER/form1-scaleSCALE.png and form2-scaleSCALE.png.
set -euo pipefail
program=$(readlink -f "$1")
out=$2
scale=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-missing.sh" xvfb xdotool x11-apps imagemagick fonts-liberation

work=$(mktemp -d)
. "$here/lib/x-session.sh"
trap end_x_session EXIT

x_scale=$scale x_click_pause=0.5
start_x_server 2560x1600 "$work/xvfb.log" || { cat "$work/xvfb.log"; exit 1; }
use_private_home
export QT_SCALE_FACTOR=$scale
mkdir -p "$out"
# An output folder as a user's would read, instead of the temporary home.
printf '[Textquarry]\nOutput%%20Folder=/home/you/Documents/\n' >"$XDG_CONFIG_HOME/Velmorra.ini"
echo "Arial is drawn with: $(fc-match Arial)"

# The window's client area, as the user sees it.
photograph() {
    xwd -silent -id "$1" | convert xwd:- "$2"
    echo "$2: $(xdotool getwindowgeometry "$1" | sed -n 's/ *Geometry: //p') pixels"
}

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
xdotool mousemove --window "$main" 2 2
sleep 0.5
photograph "$main" "$out/form1-scale$scale.png"

# "Start Extracting", then tick every row: into the list, Ctrl+A, Space.
click "$main" 268 468
sleep 1
results=$(wait_window Textquarry)
click "$results" 268 60
xdotool key --clearmodifiers ctrl+a space
sleep 0.5
xdotool mousemove --window "$results" 2 2
sleep 0.5
photograph "$results" "$out/form2-scale$scale.png"

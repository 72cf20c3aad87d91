#!/usr/bin/env bash
# Drives the real program in a real X server: loads the sample files, runs the
# extraction, ticks every result row, saves them and checks the saved file.
# Exits 77 (skipped) where no X server can be started.
set -euo pipefail

program=$1
work=$(mktemp -d)
. "$(dirname "$0")/../../scripts/lib/x-session.sh"
trap end_x_session EXIT

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "SKIP: Xvfb or xdotool missing"
    exit 77
fi

if ! start_x_server 1024x768 "$work/xvfb.log"; then
    echo "SKIP: Xvfb did not start"
    cat "$work/xvfb.log"
    exit 77
fi
use_private_home
mkdir -p "$work/out"

press() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key --clearmodifiers "${@:2}"
    sleep 0.3
}
count_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
main=$(wait_window Textquarry)
sleep 0.5

# "Load Sample/Example Files", then No to opening the folder.
click "$main" 400 262
question=$(wait_window Textquarry)
[ "$question" != "$main" ] || { echo "no question about the sample folder"; exit 1; }
press "$question" n
# "Start Extracting".
click "$main" 268 468
sleep 1
results=$(wait_window Textquarry)
[ "$results" != "$main" ] || { echo "the results window did not open"; exit 1; }

# Tick every row: into the list, Ctrl+A, Space.
click "$results" 268 60
press "$results" ctrl+a space
# "Save Results", then the file name in the save dialog.
click "$results" 396 280
dialog=$(wait_window Save)
press "$dialog" ctrl+a
xdotool type --delay 5 "$work/out/saved.txt"
press "$dialog" Return
done_box=$(wait_window Textquarry)
press "$done_box" Return

saved=$work/out/saved.txt
for _ in $(seq 20); do [ -s "$saved" ] && break; sleep 0.2; done
if [ ! -s "$saved" ]; then
    echo "FAIL: nothing saved"
    cat "$work/program.log"
    exit 1
fi
# Text that does not fit the 8-bit code page is saved as UTF-16 with its mark.
text=$work/out/saved.utf8
if [ "$(head -c 2 "$saved" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$saved" >"$text"
else
    iconv -f WINDOWS-1252 -t UTF-8 "$saved" >"$text"
fi
head -n 1 "$text" | grep -q '^Results *'$'\t\r$' || { echo "FAIL: no header line"; head -c 200 "$text"; exit 1; }
rows=$(grep -ac 'Zorvan' "$text" || true)
[ "$rows" -ge 3 ] || { echo "FAIL: expected rows with the sample word, got $rows"; head "$text"; exit 1; }
[ "$(tail -c 3 "$text" | od -An -tx1 | tr -d ' ')" = 090d0a ] || { echo "FAIL: the file does not end in tab, CR LF"; exit 1; }
echo "PASS: $rows rows with the sample word saved"

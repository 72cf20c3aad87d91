#!/usr/bin/env bash
# Times textquarry-cli against ripgrep (with and without memory maps) and GNU
# grep on the generated corpus, in the same run, warm cache, output to a file;
# prints median ms, ratios and peak memory.
#   bench/run.sh            every case
#   RUNS=5 bench/run.sh     fewer timed runs per command (default 10)
#   SCALE=0.1 bench/run.sh  a smaller corpus (kept apart in bench/corpus/scale-0.1)
#   CASES="single tree" bench/run.sh   only some groups: single tree big output linux
# Environment: BUILD_DIR (default build-release), SEED (default 20240611).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build_dir=${BUILD_DIR:-$repo/build-release}
runs=${RUNS:-10}
seed=${SEED:-20240611}
scale=${SCALE:-1}
cases=${CASES:-single tree big output linux}
corpus=$here/corpus
[ "$scale" != 1 ] && corpus=$here/corpus/scale-$scale
results=$here/results
word=Zorvan

# Tools the comparison needs, from Debian's packages, only when missing.
"$repo/scripts/install-missing.sh" ripgrep hyperfine time python3 cmake ninja-build g++

# A Release build of the tool and the generator (incremental when present).
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_BUILD_TESTS=OFF
fi
cmake --build "$build_dir" --target textquarry-cli tq_corpus_gen -j 2
cli=$build_dir/bin/textquarry-cli

files=(log-3pct.txt log-100.txt journal-utf16.txt log-50.txt log-2g.txt tree)
have_corpus=1
for f in "${files[@]}"; do [ -e "$corpus/$f" ] || have_corpus=0; done
if [ $have_corpus = 0 ]; then
    rm -rf "$corpus/tree"
    mkdir -p "$corpus"
    echo "Generating the corpus in $corpus (seed $seed, scale $scale)"
    "$build_dir/bin/tq_corpus_gen" "$corpus" "$seed" "$scale"
fi

# Linux text: the 200 MB log with LF line ends (still Windows-1252, so read
# as such), and a UTF-8 copy of it, whose accented words are then UTF-8.
lf=$corpus/log-3pct-lf.txt
utf8=$corpus/log-3pct-utf8.txt
if [ ! -f "$lf" ] || [ ! -f "$utf8" ]; then
    sed 's/\r$//' "$corpus/log-3pct.txt" >"$lf"
    iconv -f WINDOWS-1252 -t UTF-8 "$lf" >"$utf8"
fi

mkdir -p "$results"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
out=$results/out.txt
table=$results/table.tsv
printf 'case\ttool\tmedian_ms\tcpu_ms\tx_best_rg\tx_grep\tx_windows\tpeak_mb\tinput_mb\toutput_lines\n' >"$table"
: >"$results/hyperfine.log"

# One case: a label, the input (for its size), then name=command pairs. The
# first command is ours; rg* and grep commands give the ratios.
compare() {
    local label=$1 input=$2
    shift 2
    local -a names=() commands=()
    local pair
    for pair in "$@"; do
        names+=("${pair%%=*}")
        commands+=("${pair#*=}")
    done
    local json=$results/case.json
    hyperfine --style none --warmup 2 --runs "$runs" -i --export-json "$json" \
        "${commands[@]}" >/dev/null 2>>"$results/hyperfine.log"

    # Peak memory and output size of one more run of each command.
    local -a peaks=() lines=()
    local i
    for i in "${!commands[@]}"; do
        peaks+=("$(/usr/bin/time -v sh -c "${commands[$i]}" 2>&1 >/dev/null |
            awk -F: '/Maximum resident set size/ {printf "%.1f", $2/1024}')")
        lines+=("$( [ -f "$out" ] && wc -l <"$out" || echo 0)")
    done
    local megabytes
    megabytes=$(du -sb "$input" | awk '{printf "%.1f", $1 / 1e6}')
    python3 - "$json" "$label" "$megabytes" "${names[*]}" "${peaks[*]}" "${lines[*]}" >>"$table" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
label, megabytes = sys.argv[2], sys.argv[3]
names, peaks, lines = (a.split() for a in sys.argv[4:7])
medians = [r["median"] * 1000 for r in results]
best_rg = min((m for n, m in zip(names, medians) if n.startswith("rg")), default=None)
grep = next((m for n, m in zip(names, medians) if n == "grep"), None)
windows = next((m for n, m in zip(names, medians) if n == "windows-text"), None)
for i, r in enumerate(results):
    cpu = (r["user"] + r["system"]) * 1000
    x_rg = "%.2f" % (medians[i] / best_rg) if best_rg else "-"
    x_grep = "%.2f" % (medians[i] / grep) if grep else "-"
    x_windows = "%.2f" % (medians[i] / windows) if windows else "-"
    print("\t".join([label, names[i], "%.1f" % medians[i], "%.1f" % cpu, x_rg, x_grep,
                     x_windows, peaks[i], megabytes, lines[i]]))
PY
}

# A search of one file or tree by every tool: mode, -B, -A, match case (1/0).
search_case() {
    local input=$1 mode=$2 before=$3 after=$4 match_case=$5 extra_label=${6:-}
    local path=$corpus/$input
    local case_flag="" fold_flag="-i" label
    if [ "$match_case" = 1 ]; then case_flag=-c; fold_flag=""; fi
    label="$input mode $mode $([ "$match_case" = 1 ] && echo case || echo nocase)$extra_label"
    local context="-B$before"
    [ "$after" -gt 0 ] && context="$context -A$after"
    local -a pairs=(
        "textquarry-cli='$cli' -m $mode -w $word $case_flag '$path' > '$out'"
        "rg=rg -F $fold_flag $context $word '$path' > '$out'"
        "rg--no-mmap=rg --no-mmap -F $fold_flag $context $word '$path' > '$out'")
    # GNU grep reads bytes only: no sense on UTF-16 text.
    if [[ $input != *utf16* ]]; then
        local recursive=""
        [ -d "$path" ] && recursive=-r
        pairs+=("grep=LC_ALL=C grep $recursive -F $fold_flag $context $word '$path' > '$out'")
    fi
    compare "$label" "$path" "${pairs[@]}"
}

for group in $cases; do
    case $group in
    single)
        for input in log-3pct.txt log-100.txt journal-utf16.txt; do
            for match_case in 1 0; do
                search_case "$input" 3 2 0 "$match_case"
                search_case "$input" 8 3 1 "$match_case"
            done
        done
        ;;
    tree)
        search_case tree 3 2 0 0
        search_case tree 3 2 0 1
        ;;
    big)
        search_case log-2g.txt 3 2 0 0
        search_case log-2g.txt 3 2 0 1
        ;;
    linux)
        # Linux text on the LF log and its UTF-8 copy, against Windows text on
        # the CR LF original (x_windows) and the other tools on the same file.
        for input in "$lf" "$utf8"; do
            for match_case in 1 0; do
                case_flag=-c fold_flag=""
                [ "$match_case" = 0 ] && case_flag="" fold_flag=-i
                compare "$(basename "$input") linux mode 3 $([ "$match_case" = 1 ] && echo case || echo nocase)" "$input" \
                    "textquarry-cli='$cli' --text linux -m 3 -w $word $case_flag '$input' > '$out'" \
                    "windows-text='$cli' -m 3 -w $word $case_flag '$corpus/log-3pct.txt' > '$out'" \
                    "rg=rg -F $fold_flag -B2 $word '$input' > '$out'" \
                    "rg--no-mmap=rg --no-mmap -F $fold_flag -B2 $word '$input' > '$out'" \
                    "grep=LC_ALL=C grep -F $fold_flag -B2 $word '$input' > '$out'"
            done
        done
        # Few rows, as most searches give: the file is then read once.
        rare=id=058126
        compare "$(basename "$utf8") linux mode 3 few rows" "$utf8" \
            "textquarry-cli='$cli' --text linux -m 3 -w $rare -c '$utf8' > '$out'" \
            "windows-text='$cli' -m 3 -w $rare -c '$corpus/log-3pct.txt' > '$out'" \
            "rg=rg -F -B2 $rare '$utf8' > '$out'" \
            "rg--no-mmap=rg --no-mmap -F -B2 $rare '$utf8' > '$out'" \
            "grep=LC_ALL=C grep -F -B2 $rare '$utf8' > '$out'"
        ;;
    output)
        # The results file (-o) against printing the same rows.
        results_file=$results/results.txt
        compare "log-3pct.txt -o vs print" "$corpus/log-3pct.txt" \
            "textquarry-cli-o='$cli' -m 3 -w $word -o '$results_file' '$corpus/log-3pct.txt'" \
            "textquarry-cli-print='$cli' -m 3 -w $word '$corpus/log-3pct.txt' > '$out'"
        compare "log-50.txt every line -o vs print" "$corpus/log-50.txt" \
            "textquarry-cli-o='$cli' -m 1 -w '' -o '$results_file' '$corpus/log-50.txt'" \
            "textquarry-cli-print='$cli' -m 1 -w '' '$corpus/log-50.txt' > '$out'"
        ;;
    esac
done

echo
echo "median_ms: median wall time; cpu_ms: mean user + system time, which other load on"
echo "the machine disturbs less; x_best_rg, x_grep: median against the faster of rg and"
echo "rg --no-mmap, and against grep; x_windows: Linux text against Windows text on the"
echo "CR LF original."
echo "Load average before the run: $load_before"
python3 - "$table" <<'PY'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
for r in rows:
    print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
PY
echo
echo "Table saved in $table"

#!/usr/bin/env bash
# Times textquarry-cli against ripgrep and GNU grep on the generated corpus, in
# the same run, warm cache, output to a file; prints median ms, ratios and
# peak memory.
#   bench/run.sh            every case
#   RUNS=5 bench/run.sh     fewer timed runs per command (default 10)
#   SCALE=0.1 bench/run.sh  a smaller corpus (kept apart in bench/corpus/scale-0.1)
# Environment: BUILD_DIR (default build-release), SEED (default 20240611).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build_dir=${BUILD_DIR:-$repo/build-release}
runs=${RUNS:-10}
seed=${SEED:-20240611}
scale=${SCALE:-1}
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

files=(log-3pct.txt log-100.txt journal-utf16.txt)
have_corpus=1
for f in "${files[@]}"; do [ -s "$corpus/$f" ] || have_corpus=0; done
if [ $have_corpus = 0 ]; then
    mkdir -p "$corpus"
    echo "Generating the corpus in $corpus (seed $seed, scale $scale)"
    "$build_dir/bin/tq_corpus_gen" "$corpus" "$seed" "$scale"
fi

mkdir -p "$results"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
out=$results/out.txt
table=$results/table.tsv
printf 'case\ttool\tmedian_ms\tcpu_ms\tx_rg\tx_grep\tpeak_mb\tinput_mb\toutput_lines\n' >"$table"
: >"$results/hyperfine.log"

# One case: file, mode, -B, -A, match case (1/0).
run_case() {
    local file=$1 mode=$2 before=$3 after=$4 match_case=$5
    local path=$corpus/$file
    local case_flag="" fold_flag="-i" label
    if [ "$match_case" = 1 ]; then case_flag=-c; fold_flag=""; fi
    label="$file mode $mode $([ "$match_case" = 1 ] && echo case || echo nocase)"
    local context="-B$before"
    [ "$after" -gt 0 ] && context="$context -A$after"

    local -a names=(textquarry-cli rg) commands=(
        "'$cli' -m $mode -w $word $case_flag '$path' > '$out'"
        "rg -F $fold_flag $context $word '$path' > '$out'")
    # GNU grep reads bytes only: no sense on UTF-16 text.
    if [[ $file != *utf16* ]]; then
        names+=(grep)
        commands+=("LC_ALL=C grep -F $fold_flag $context $word '$path' > '$out'")
    fi

    local json=$results/case.json
    hyperfine --style none --warmup 2 --runs "$runs" -i --export-json "$json" \
        "${commands[@]}" >/dev/null 2>>"$results/hyperfine.log"

    # Peak memory and output size of one more run of each command.
    local -a peaks=() lines=()
    local i
    for i in "${!commands[@]}"; do
        peaks+=("$(/usr/bin/time -v sh -c "${commands[$i]}" 2>&1 >/dev/null |
            awk -F: '/Maximum resident set size/ {printf "%.1f", $2/1024}')")
        lines+=("$(wc -l <"$out")")
    done
    python3 - "$json" "$label" "$path" "${names[*]}" "${peaks[*]}" "${lines[*]}" >>"$table" <<'PY'
import json, os, sys
results = json.load(open(sys.argv[1]))["results"]
label, path = sys.argv[2], sys.argv[3]
names, peaks, lines = (a.split() for a in sys.argv[4:7])
medians = [r["median"] * 1000 for r in results]
def ratio(i, j):
    return "%.2f" % (medians[i] / medians[j]) if j < len(medians) else "-"
for i, r in enumerate(results):
    cpu = (r["user"] + r["system"]) * 1000
    print("\t".join([label, names[i], "%.1f" % medians[i], "%.1f" % cpu, ratio(i, 1),
                     ratio(i, 2), peaks[i], "%.1f" % (os.path.getsize(path) / 1e6), lines[i]]))
PY
}

for file in "${files[@]}"; do
    for match_case in 1 0; do
        run_case "$file" 3 2 0 "$match_case"
        run_case "$file" 8 3 1 "$match_case"
    done
done

echo
echo "median_ms: median wall time; cpu_ms: mean user + system time, which other load on"
echo "the machine disturbs less; x_rg, x_grep: median against rg's and grep's medians."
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

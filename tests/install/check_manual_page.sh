#!/usr/bin/env bash
# Keeps the manual page and the bash completion in step with the program:
# every option that `textquarry-cli --help` shows must be described in the
# manual page and offered by the completion, and the manual page may describe
# no option the program does not have; the manual page's mode list must be
# what --list-modes prints. Whoever adds an option documents it here.
#   check_manual_page.sh TEXTQUARRY_CLI MANUAL_PAGE COMPLETION
set -euo pipefail
cli=$1
page=$2
completion=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Option names (-w, --word) in a text of option lines.
option_names() {
    grep -oE -- '(^|[ ,])--?[[:alnum:]?][[:alnum:]-]*' | tr -d ' ,' | LC_ALL=C sort -u
}

# In --help: the option column of the lines indented by two blanks and
# starting with a dash (descriptions are set off by two blanks or more).
"$cli" --help | sed -n 's/^  \(-.*\)$/\1/p' | sed 's/  .*$//' | option_names >"$work/help"
[ -s "$work/help" ] || { echo "FAIL: no options found in --help"; exit 1; }

# In the manual page: the tag line after each .TP of the OPTIONS section,
# with the font changes and escaped hyphens of roff undone.
plain_roff() { sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g'; }
awk '/^\.SH /{section=$2} section=="OPTIONS" && tag {print; tag=0} /^\.TP/{tag=1}' "$page" |
    plain_roff | option_names >"$work/page"

if ! diff "$work/help" "$work/page" >"$work/diff"; then
    echo "FAIL: options of --help (<) and of the manual page (>) differ:"
    cat "$work/diff"
    failures=$((failures + 1))
fi

# The modes: "N<TAB>caption" from the program, ".TP / N / caption" in the page.
"$cli" --list-modes | tr '\t' ' ' >"$work/modes.help"
awk '/^\.SH /{section=$2; next} section=="MODES" && /^\.TP/{getline n; getline caption;
     print n " " caption}' "$page" | plain_roff >"$work/modes.page"
if ! diff "$work/modes.help" "$work/modes.page" >"$work/diff"; then
    echo "FAIL: modes of --list-modes (<) and of the manual page (>) differ:"
    cat "$work/diff"
    failures=$((failures + 1))
fi

# The completion offers, after a dash, every option of --help.
PATH=$(dirname "$cli"):$PATH bash -c '
    . "$1"
    COMP_WORDS=(textquarry-cli -)
    COMP_CWORD=1
    _textquarry_cli
    printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" | LC_ALL=C sort -u >"$work/completion"
if ! diff "$work/help" "$work/completion" >"$work/diff"; then
    echo "FAIL: options of --help (<) and of the bash completion (>) differ:"
    cat "$work/diff"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS: $(wc -l <"$work/help") option names and $(wc -l <"$work/modes.help") modes in step"

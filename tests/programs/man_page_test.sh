#!/usr/bin/env bash
# man repgibbs is a page a user can work from: it lists the questions the
# program asks, in the order it asks them (taken from a run of the program,
# so a question added or reworded fails here), the files a run reads and
# writes, and the exit statuses.
# usage: man_page_test.sh MAN_PAGE_GZ REPGIBBS FIXTURE_DIR
#   FIXTURE_DIR: data.txt, pedi.txt and answers.txt of a run that is asked
#   every question (one fixed effect, a seed given, the chain's settings given)
set -euo pipefail
page=$(realpath "$1") program=$(realpath "$2") fixture=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: man repgibbs: $*"; failed=1; }

zcat "$page" | sed 's/\\-/-/g' >"$work/page.troff"
section() {  # the troff lines of one .SH section
  awk -v name="$1" '/^\.SH / { inside = ($0 == ".SH \"" name "\"" || $0 == ".SH " name); next } inside' "$work/page.troff"
}

# The questions as the program writes them, before the first line of the
# chain; a question with a number after it (the levels of effect i) by its
# text.
cp "$fixture"/data.txt "$fixture"/pedi.txt "$work"/
(cd "$work" && { cat "$fixture/answers.txt"; echo; } | "$program" --quiet >console.txt 2>/dev/null)
awk '/^ +[0-9]/ { exit } { sub(/^ /, ""); sub(/ +[0-9]+$/, ""); print }' "$work/console.txt" >"$work/questions.txt"
[ "$(wc -l <"$work/questions.txt")" -eq 12 ] || fail "the run of $fixture was not asked 12 questions: $(cat "$work/questions.txt")"
section "CONSOLE QUESTIONS" | grep -E '^\.B [0-9]+\. ' | sed -E 's/^\.B [0-9]+\. //' >"$work/listed.txt"
k=0
while IFS= read -r question; do
  k=$((k + 1))
  listed=$(sed -n "${k}p" "$work/listed.txt")
  [[ $listed == "$question"* ]] || fail "question $k is '$question', the page lists '$listed' there"
done <"$work/questions.txt"
[ "$(wc -l <"$work/listed.txt")" -eq "$k" ] || fail "lists $(wc -l <"$work/listed.txt") questions, the program asks $k"

# The files of a run, each an entry of FILES.
for file in data.txt pedi.txt Results.txt Solutions.txt run.json checkpoint.repgibbs repgibbs.lock; do
  section FILES | grep -qx "\.B $file" || fail "FILES does not list $file"
done
for status in 0 1 2; do
  section "EXIT STATUS" | grep -qx "\.B $status" || fail "EXIT STATUS does not list $status"
done
[ "$failed" -eq 0 ] && echo "man repgibbs: the $k questions in order, the run's files and the exit statuses"
exit "$failed"

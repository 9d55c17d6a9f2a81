#!/bin/sh
# The grading guide's grade script on a folder of every kind of entry: each gets its row in the
# table and its suite in the report, graded or saying why not, and none brings in a file from
# outside the folder; and the statuses it documents when it cannot grade.
#
#   grade_check.sh SOURCE_TREE TUR_FOLDER WORK_FOLDER
set -eu
. "$1/tests/tools/check_folder.sh"

fail() {
  echo "grade check: $*" >&2
  exit 1
}

grade=$src/docs/grading/grade
cases=$src/exercises/06-unary-addition.cases
echo 'TOKEN=hunter2' >secret.txt
mkdir class class/folder
cp "$src/docs/grading/class/ana.txt" class/ana.txt
cp "$src/docs/grading/class/ben.txt" class/.hidden.txt
ln -s ana.txt class/copy.txt
ln -s ../secret.txt class/out.txt
ln -s gone.txt class/dangling.txt
mkfifo class/fifo.txt
rows='ana.txt:.*6 passed
copy.txt:.*6 passed
dangling.txt:.*0 passed
fifo.txt:.*0 passed
folder:.*0 passed
out.txt:.*0 passed
.hidden.txt:.*1 passed'

sh "$grade" "$cases" class report.xml >table.txt || fail "the grading failed"
echo "$rows" | while read -r row; do
  grep -q "^class/$row" table.txt || fail "no row class/$row in: $(cat table.txt)"
  name=${row%%:*}
  grep -q "<testsuite name=\"class/$name\"" report.xml || fail "no suite for $name in the report"
done
for why in 'dangling.txt: cannot read it: it is a link to nothing' \
           'fifo.txt: cannot read it: it is a named pipe, which tur does not wait on (give - and send it to standard input)' \
           'folder: cannot read it: it is a directory' \
           'out.txt: cannot read it: it is a link that leads out of its folder'; do
  grep -q "^class/$why\$" table.txt || fail "the table does not say class/$why"
done
[ "$(grep -c '^class/.*passed' table.txt)" -eq 7 ] || fail "not a row an entry: $(cat table.txt)"
if grep -q hunter2 table.txt report.xml; then fail "a file from outside the folder was read"; fi
xmllint --noout report.xml || fail "the report is not well-formed"

# Two runners share the entries, each once.
GRADE_SHARD=1/2 sh "$grade" "$cases" class one.xml >/dev/null || fail "shard 1/2 failed"
GRADE_SHARD=2/2 sh "$grade" "$cases" class two.xml >/dev/null || fail "shard 2/2 failed"
[ "$(cat one.xml two.xml | grep -c '<testsuite ')" -eq 7 ] || fail "the shards do not share all 7"

# What it cannot do ends with 2, and touches nothing.
mkdir empty folder.xml
echo '"1" -> stops' >bad.cases
for run in "$cases class folder.xml" "$cases empty new.xml" "bad.cases class new.xml"; do
  status=0
  # shellcheck disable=SC2086 # the words of each run
  sh "$grade" $run >/dev/null 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "grade $run ended with $status, not 2"
done
[ -d folder.xml ] && [ ! -e new.xml ] || fail "a grading that could not run left a report"
GRADE_SHARD=3/2 sh "$grade" "$cases" class x.xml 2>/dev/null && fail "GRADE_SHARD 3/2 was taken"
echo "grade check: passed"

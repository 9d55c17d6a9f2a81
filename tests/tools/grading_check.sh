#!/bin/sh
# The grading guide's commands on its sample class (docs/grading/class: one right submission, one
# wrong, one that loops, one that cannot be read and one with errors), run as the GitHub workflow
# and the GitLab job run them, shard by shard, and the JUnit reports they leave.
#
#   grading_check.sh SOURCE_TREE TUR_FOLDER WORK_FOLDER
set -eu
src=$1
PATH=$2:$PATH
export PATH
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
  echo "grading check: $*" >&2
  exit 1
}

# The class's repository as the guide lays it out.
cp "$src/docs/grading/grade" grade
cp "$src/exercises/06-unary-addition.statement" unary-addition.statement
cp "$src/exercises/06-unary-addition.cases" unary-addition.cases
cp -R "$src/docs/grading/class" submissions
CASES=unary-addition.cases
SUBMISSIONS=submissions
export CASES SUBMISSIONS

# The grading line of each file, as the service would run it.
github=$(grep 'sh grade ' "$src/docs/grading/github-workflow.yml" | sed 's/^ *//; s/\${{ matrix\.shard }}/$shard/g')
gitlab=$(grep 'sh grade ' "$src/docs/grading/gitlab-ci.yml" | sed 's/^ *- //')
[ -n "$github" ] && [ -n "$gitlab" ] || fail "no grading line in the workflow files"

for shard in 1 2 3 4; do
  # The workflow's env: gives the step its shard.
  GRADE_SHARD=$shard/4
  export GRADE_SHARD
  eval "$github" >github-$shard.log || fail "the GitHub line failed: $github"
  unset GRADE_SHARD
  mv "report-$shard.xml" "github-$shard.xml"
  CI_NODE_INDEX=$shard CI_NODE_TOTAL=4 eval "$gitlab" >gitlab-$shard.log ||
    fail "the GitLab line failed: $gitlab"
  mv report.xml "gitlab-$shard.xml"
done

# Over the four shards, each submission once, with what it did.
for service in github gitlab; do
  cat "$service"-*.xml >"$service.all"
  if command -v xmllint >/dev/null 2>&1; then
    for report in "$service"-*.xml; do xmllint --noout "$report" || fail "$report is not well-formed"; done
  fi
  for expected in 'ana.txt" tests="6" failures="0" errors="0"' \
                  'ben.txt" tests="6" failures="5" errors="0"' \
                  'cai.txt" tests="6" failures="6" errors="0"' \
                  'dee.tur" tests="6" failures="0" errors="6"' \
                  'eve.txt" tests="6" failures="0" errors="6"'; do
    count=$(grep -c "<testsuite name=\"submissions/$expected" "$service.all" || true)
    [ "$count" -eq 1 ] || fail "$service: $count suites match $expected"
  done
  [ "$(grep -c '<testcase ' "$service.all")" -eq 30 ] || fail "$service: not 30 cases in all"
  grep -q 'never halts: instruction 5 repeats every 1 step from step 3' "$service.all" ||
    fail "$service: the looping submission's feedback is missing"
  grep -q 'to see it: tur run submissions/ben.txt --tape 111+11 --trace' "$service.all" ||
    fail "$service: the command line that shows a failure is missing"
done

# A cases file with a mistake grades nothing and says so.
echo '"1" -> stops' >bad.cases
if sh grade bad.cases submissions bad.xml 2>bad.err; then fail "a malformed cases file passed"; fi
grep -q 'bad.cases:1:' bad.err || fail "the cases file's mistake was not reported"
echo "grading check: passed"

#!/bin/sh
# The grading guide's commands on its sample class (docs/grading/class: one right submission, one
# wrong, one that loops, one that cannot be read and one with errors), run as the GitHub workflow
# and the GitLab job run them, shard by shard, and the JUnit reports they leave.
#
#   grading_check.sh SOURCE_TREE TUR_FOLDER WORK_FOLDER
set -eu
. "$1/tests/tools/check_folder.sh"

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

# The grading steps of each file as the service runs them: the GitHub step's run: block under the
# shell the workflow names (GitHub's own default when it names none), and the GitLab job's script:
# lines under bash with -eo pipefail, as GitLab's runner runs them in a Debian image.
github_file=$src/docs/grading/github-workflow.yml
gitlab_file=$src/docs/grading/gitlab-ci.yml
awk '
  /^ *- name: Grade$/ { step = 1; next }
  step && /^ *- / { step = 0 }
  step && /^ *run: \|$/ { run = 1; indent = -1; next }
  run {
    if ($0 !~ /[^ ]/) { print ""; next }
    match($0, /^ */)
    if (indent < 0) indent = RLENGTH
    if (RLENGTH < indent) { run = 0; next }
    print substr($0, indent + 1)
  }
' "$github_file" >github-step.sh
awk '
  function flush() { if (item != "") print item; item = "" }
  /^  script:$/ { inside = 1; next }
  inside && /^    - / { flush(); item = substr($0, 7); next }
  inside && /^      [^ ]/ { item = item " " substr($0, 7); next }
  inside { flush(); inside = 0 }
  END { flush() }
' "$gitlab_file" >gitlab-step.sh
grep -q 'sh grade ' github-step.sh && grep -q 'sh grade ' gitlab-step.sh ||
  fail "no grading line in the workflow files"
case $(awk '/^ *shell: / { print $2; exit }' "$github_file") in
  bash) github_shell="bash --noprofile --norc -eo pipefail" ;;
  sh) github_shell="sh -e" ;;
  '') github_shell="bash -e" ;;
  *) fail "the GitHub workflow names a shell this check does not know" ;;
esac

# github SHARD SHARDS and gitlab SHARD SHARDS run the step of runner SHARD of SHARDS.
github() {
  sed "s/\${{ matrix\.shard }}/$1/g" github-step.sh >github-run.sh
  GRADE_SHARD=$1/$2 GITHUB_STEP_SUMMARY=summary-$1.md $github_shell github-run.sh
}
gitlab() {
  { echo 'set -eo pipefail'; cat gitlab-step.sh; } >gitlab-run.sh
  CI_NODE_INDEX=$1 CI_NODE_TOTAL=$2 bash gitlab-run.sh
}

for shard in 1 2 3 4; do
  github $shard 4 >github-$shard.log || fail "the GitHub step failed: $(cat github-step.sh)"
  mv "report-$shard.xml" "github-$shard.xml"
  grep -q 'passed, .* failed' "summary-$shard.md" || fail "shard $shard's table is not on the summary"
  gitlab $shard 4 >gitlab-$shard.log || fail "the GitLab job failed: $(cat gitlab-step.sh)"
  mv report.xml "gitlab-$shard.xml"
done

# Over the four shards, each submission once, with what it did.
for service in github gitlab; do
  cat "$service"-*.xml >"$service.all"
  for report in "$service"-*.xml; do xmllint --noout "$report" || fail "$report is not well-formed"; done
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

# A cases file with a mistake turns every runner red, the table piped to tee or not.
echo '"1" -> stops' >bad.cases
for shard in 1 2 3 4; do
  if CASES=bad.cases github $shard 4 >/dev/null 2>bad.err; then fail "GitHub passed a malformed cases file"; fi
  grep -q 'bad.cases:1:' bad.err || fail "GitHub did not show the cases file's mistake"
  if CASES=bad.cases gitlab $shard 4 >/dev/null 2>&1; then fail "GitLab passed a malformed cases file"; fi
done

# Three submissions over four runners: the fourth has nothing to grade, which is no failure, and
# its report holds no cases.
mkdir three
cp submissions/ana.txt submissions/ben.txt submissions/cai.txt three/
for service in github gitlab; do
  SUBMISSIONS=three $service 4 4 >empty.log || fail "$service: an empty shard failed"
  grep -q 'nothing to grade' empty.log || fail "$service: the empty shard did not say so"
  report=report.xml
  [ "$service" = gitlab ] || report=report-4.xml
  grep -q '<testsuites tests="0"' "$report" || fail "$service: the empty shard's report is not empty"
  xmllint --noout "$report" || fail "$service: the empty shard's report is not well-formed"
  rm "$report"
done

# A cases file with a mistake grades nothing and says so.
if sh grade bad.cases submissions bad.xml 2>bad.err; then fail "a malformed cases file passed"; fi
grep -q 'bad.cases:1:' bad.err || fail "the cases file's mistake was not reported"
echo "grading check: passed"

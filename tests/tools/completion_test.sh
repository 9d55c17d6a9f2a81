#!/usr/bin/env bash
# The bash completion of tur and orvelta, as bash-completion would call it: each row is a command
# line typed up to the cursor (the last word is the one being completed) and the words offered,
# sorted, in a folder with a file of each kind. Run by ctest with the completion folder and the
# folder of the built tur as arguments.
set -u
completions=$1
PATH="$2:$PATH"
source "$completions/tur"
source "$completions/orvelta"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir progs
touch a.tur b.txt c.cases d.png notes

failures=0
check() {
  local name=$1 line=$2 want=$3 got
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_${COMP_WORDS[0]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort -u | tr '\n' ' ')
  got=${got% }
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: '$line' offered [$got], expected [$want]"
    failures=$((failures + 1))
  fi
}

check TurCommands          "tur "                  "--help --version asm dot exercises list run test"
check TurCommandPrefix     "tur r"                 "run"
check RunOptions           "tur run --"            "--at --detect-loops --help --max-steps --picture --rows --tape --trace"
check TestShortOptions     "tur test -"            "--brief --help --junit --max-steps --no-detect-loops --tap -j"
check RunTakesPrograms     "tur run "              "a.tur b.txt progs"
check AsmTakesSources      "tur asm "              "b.txt progs"
check TestTakesCasesFirst  "tur test "             "c.cases progs"
check TestThenPrograms     "tur test c.cases "     "a.tur b.txt progs"
check ValueIsNoOperand     "tur test -j 4 c.cases a.tur " "a.tur b.txt progs"
check PictureTakesPng      "tur run a.tur --picture " "a.tur d.png progs"
check NumberTakesNothing   "tur run a.tur --max-steps " ""
check AfterDashDashFiles   "tur run -- -"          ""
check ExercisesStart       "tur exercises "        "start"
check ExercisesNames       "tur exercises start unary-a" "unary-addition"
check ExercisesDirFolders  "tur exercises --dir "  "progs"
check OrveltaOptions       "orvelta -"             "-- --help --version -h"
check OrveltaPrograms      "orvelta "              "a.tur b.txt progs"
check OrveltaOneProgram    "orvelta a.tur "        ""

exit $((failures > 0))

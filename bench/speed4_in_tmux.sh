#!/usr/bin/env bash
# Speed 4 as a user sees it: the terminal build in a tmux of 80 x 25 runs the web page's benchmark
# program (tests/web/bench/count8.txt, 1 177 777 838 steps) from the key C to "HALT,", and
# `tur run` runs the same file, the two taking turns. Prints each round's two times and their
# ratio (tur run's time over speed 4's: the share of tur run's rate that speed 4 reaches).
#
#   bench/speed4_in_tmux.sh [ROUNDS]      ORV_NATIVE, ORV_TUR: other builds to measure
#
# The speed-4 time includes the polls of tmux's screen that see the message (every few
# milliseconds), the tur time the start of the process and the loading of the file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-5}"
native="${ORV_NATIVE:-$root/build/orvelta}"
tur="${ORV_TUR:-$root/build/tools/tur}"
scratch="$(mktemp -d)"
# The server's socket in the scratch folder, which goes with it (tmux leaves its socket behind).
socket="$scratch/tmux"
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
"$tur" asm "$root/tests/web/bench/count8.txt" -o "$scratch/count8.tur"

tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$scratch" "$native"
tmux -S "$socket" set -s escape-time 0
shows() { tmux -S "$socket" capture-pane -p | grep -q "$1"; }
wait_for() { until shows "$1"; do sleep 0.002; done; }
keys() { for k in "$@"; do tmux -S "$socket" send-keys "$k"; sleep 0.1; done; }
now() { date +%s.%N; }

wait_for Archivo
keys a c
wait_for "File Name"
keys Home C-q y count8 Enter o v 4 Escape
sleep 0.5
for ((r = 1; r <= rounds; ++r)); do
  start=$(now)
  tmux -S "$socket" send-keys c
  wait_for "HALT,"
  screen=$(echo "$(now) - $start" | bc)
  keys Enter
  start=$(now)
  "$tur" run "$scratch/count8.tur" >/dev/null
  cli=$(echo "$(now) - $start" | bc)
  printf 'round %d: speed 4 in tmux %.3f s, tur run %.3f s, ratio %.3f\n' "$r" "$screen" "$cli" \
    "$(echo "$cli / $screen" | bc -l)"
done

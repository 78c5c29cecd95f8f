#!/usr/bin/env bash
# The kill tests: the headless game killed right after each single write to its save through play,
# the options, avatar purchases, every store purchase, the daily reward with its video, the gift
# box, the jackpot with its achievement, and at random moments of the demo; each save it leaves is
# checked by build/tools/killtest (see there).
#   tests/kill/run.sh BUILD [RANDOM_KILLS] [JOBS]     RANDOM_KILLS defaults to 200
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
random=${2:-200}
jobs=${3:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
assets="$here/../../assets"
work=$(mktemp -d "${TMPDIR:-/tmp}/ringsip-kill.XXXXXX")
failed=0
# Kept when a test failed: its bad points' saves and the game's lines.
trap '[ "$failed" = 0 ] && rm -rf "$work"' EXIT
game="$build/ringsip"
day1=2024-06-01T12:00:00
day2=2024-06-02T12:00:00
day3=2024-06-03T12:00:00

# A start save: savegen's arguments, then the clocks of starts played before the test (each one
# start of the game on the title), so that the next start is the one the test wants.
start() {
  local name=$1; shift
  local gen=() clocks=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do gen+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  clocks=("$@")
  "$build/tools/savegen" "$work/$name.db" --assets "$assets" "${gen[@]}" 2>/dev/null
  printf 'wait 0.5\n' >"$work/title.txt"
  for c in "${clocks[@]}"; do
    "$game" --headless --assets "$assets" --prefs "$work/$name.db" --clock "$c" --script "$work/title.txt" >/dev/null 2>&1
  done
  # The game service's records stay with the run that made them.
  rm -rf "$work/$name.gameservice.db" "$work/$name.replays"
  echo "$work/$name.db"
}

kill_test() {
  local name=$1 save=$2; shift 2
  "$build/tools/killtest" --game "$game" --hook "$build/tools/libringsip_killhook.so" --assets "$assets" \
    --start "$save" --name "$name" --jobs "$jobs" --work "$work/$name" "$@" || failed=1
}

rich=(--gems 400 --coins 40 --started "$day1")
kill_test play "$(start play)" --script "$here/play.txt" --clock "$day1" --writes
kill_test options "$(start options --started "$day1")" --script "$here/options.txt" --clock "$day1" --writes
kill_test avatar "$(start avatar "${rich[@]}")" --script "$here/avatar.txt" --clock "$day1" --writes
kill_test store "$(start store "${rich[@]}")" --script "$here/store.txt" --clock "$day1" --writes
kill_test daily-1 "$(start daily1 -- "$day1")" --script "$here/daily.txt" --clock "$day2" --writes
kill_test daily-2 "$(start daily2 -- "$day1" "$day2")" --script "$here/daily.txt" --clock "$day3" --writes
kill_test gift "$(start gift --gems 10 --started "$day1")" --script "$here/gift.txt" --clock "$day1" --seed 11 --writes
kill_test jackpot "$(start jackpot --jackpot --started "$day1")" --script "$here/jackpot.txt" --clock "$day1" --writes
# The demo from a second start holding all seven letters: the daily panel, the jackpot with its
# achievement, results, gift boxes and pickups, killed at random moments.
kill_test demo "$(start demo --jackpot -- "$day1")" --demo 300 --clock "$day2" --random "$random"
[ "$failed" = 0 ] || echo "kill tests: the saves of the bad points are kept in $work"
exit $failed

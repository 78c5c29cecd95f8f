#!/bin/sh
# ringsip --replay FILE --headless on a run that a script kept beside its save: it plays back as
# recorded (exit code 0, the last line says so); the same file with another recorded fingerprint,
# another stage content or another format is not played as if it were the run (exit code 1, the
# last line gives the reason).
#   replay_cli.sh PROGRAM
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
  echo "$1"
  [ -n "${2:-}" ] && printf '%s\n' "$2" | tail -5
  exit 1
}

printf 'tap title.play\nautoplay 6\nwait 1\n' > "$dir/clear.txt"
"$bin" --headless --script "$dir/clear.txt" --prefs "$dir/prefs.db" > "$dir/script.out" || fail "the script failed"
file="$dir/prefs.replays/stage-001.rsr"
[ -f "$file" ] || fail "no replay kept beside the save" "$(cat "$dir/script.out")"

# expect NAME FILE CODE FRAGMENT...: the last line of the run holds every fragment.
expect() {
  name=$1 replay=$2 want=$3
  shift 3
  out=$("$bin" --replay "$replay" --headless)
  code=$?
  last=$(printf '%s\n' "$out" | tail -n 1)
  [ "$code" -eq "$want" ] || fail "$name: exit code $code, not $want" "$out"
  for frag in "$@"; do
    printf '%s\n' "$last" | grep -qF -- "$frag" || fail "$name: the last line lacks $frag" "$last"
  done
}

expect "as recorded" "$file" 0 '"type":"replay"' '"result":"clear"' '"matched":true'

sed 's/^digest .*/digest 0000000000000001/' "$file" > "$dir/digest.rsr"
expect "another fingerprint" "$dir/digest.rsr" 1 '"matched":false' \
  'this replay was recorded with another version of stage 1'

sed 's/^content .*/content 0000000000000001/' "$file" > "$dir/content.rsr"
expect "another stage content" "$dir/content.rsr" 1 '"result":"refused"' \
  'this replay was recorded with another version of stage 1'

sed 's/^ringsip-replay 1$/ringsip-replay 9/' "$file" > "$dir/format.rsr"
expect "another format" "$dir/format.rsr" 1 '"result":"refused"' \
  'this replay was recorded with another version of stage 1'

# Steps in which time stood still take a frame each but no time: the playback still runs to the
# end of its steps and says how it ended.
sed 's/^frames .*/frames 901/; $d' "$file" > "$dir/still.rsr"
echo "900x0" >> "$dir/still.rsr"
expect "steps that stood still" "$dir/still.rsr" 1 '"type":"replay"' '"result":"unfinished"'

printf 'ringsip-replay 1\nstage 1\n' > "$dir/cut.rsr"
expect "cut short" "$dir/cut.rsr" 1 '"result":"refused"' 'cut short'
echo "ok"

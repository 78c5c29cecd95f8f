#!/bin/sh
# Runs the program on a scenario script: it must end with exit code 0 and print every given
# fragment somewhere in its output.
#   check.sh PROGRAM SCRIPT FRAGMENT...
bin=$1
script=$2
shift 2
out=$("$bin" --headless --script "$script")
code=$?
if [ "$code" -ne 0 ]; then
  echo "exit code $code"
  printf '%s\n' "$out" | tail -20
  exit 1
fi
for want in "$@"; do
  if ! printf '%s\n' "$out" | grep -qF -- "$want"; then
    echo "missing: $want"
    printf '%s\n' "$out" | tail -20
    exit 1
  fi
done
echo "ok: $(printf '%s\n' "$out" | wc -l) lines"

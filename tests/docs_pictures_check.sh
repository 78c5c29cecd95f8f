#!/bin/sh
# Runs scripts/docs-pictures into a temporary folder and checks that every picture README.md names
# (docs/NAME.png) was made: a whole PNG (signature, header, end chunk) of 720 × 1280, or of the size
# listed below for the few that are not a screen of that size. The browser's (docs/web-*.png) are
# made by scripts/web-pictures, which needs the built page: named there, and whole in docs/.
#   tests/docs_pictures_check.sh PROGRAM README SCRIPT
set -u
bin=${1:?program}
readme=${2:?README.md}
script=${3:?scripts/docs-pictures}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The pictures that are not a screen of the game, and their width and height.
size_of() {
  case "$1" in
    difficulty-curve) echo "720 600" ;;
    polish-gems-999-99999) echo "720 240" ;;
    desktop-landscape | desktop-focus-lost | web-landscape) echo "1280 720" ;;
    *) echo "720 1280" ;;
  esac
}
# A big-endian 32-bit number from the file $1 at byte $2.
u32() {
  od -An -tu1 -j "$2" -N 4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'
}

if ! sh "$script" "$bin" "$out" >"$out.log" 2>&1; then
  cat "$out.log"
  rm -f "$out.log"
  echo "docs-pictures failed"
  exit 1
fi
rm -f "$out.log"
names=$(grep -o 'docs/[A-Za-z0-9_.-]*\.png' "$readme" | sed 's|^docs/||; s|\.png$||' | sort -u)
[ -n "$names" ] || { echo "no docs/*.png named in $readme"; exit 1; }
bad=0
docs=$(dirname "$readme")/docs
for name in $names; do
  f=$out/$name.png
  # The browser's pictures come from scripts/web-pictures (headless Chromium on the built page):
  # named there, and the one in docs/ whole.
  case "$name" in
    web-*)
      if ! grep -q "'$name'" "$(dirname "$script")/web-pictures"; then
        echo "$name.png: not made by scripts/web-pictures"
        bad=1
        continue
      fi
      f=$docs/$name.png
      ;;
  esac
  if [ ! -s "$f" ]; then
    echo "$name.png: not made (or empty)"
    bad=1
    continue
  fi
  signature=$(od -An -tx1 -N 16 "$f" | tr -d ' \n')
  end=$(tail -c 8 "$f" | od -An -tx1 | tr -d ' \n')
  if [ "$signature" != 89504e470d0a1a0a0000000d49484452 ] || [ "$end" != 49454e44ae426082 ]; then
    echo "$name.png: not a whole PNG"
    bad=1
    continue
  fi
  got="$(u32 "$f" 16) $(u32 "$f" 20)"
  want=$(size_of "$name")
  if [ "$got" != "$want" ]; then
    echo "$name.png: $got, where $want was expected"
    bad=1
  fi
done
[ "$bad" -eq 0 ] && echo "$(echo "$names" | wc -l) pictures made, all whole and of their size"
exit "$bad"

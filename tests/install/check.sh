#!/bin/sh
# `cmake --install` into a fresh DESTDIR, then the installed program: started headless from another
# folder with nothing pointing at its assets it finds the installed ones and draws a frame; the
# desktop entry and the icons are where a desktop's menu looks for them.
#   check.sh BUILD_DIR CMAKE
set -u
build=$1
cmake=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$dest" "$cmake" --install "$build" --prefix /usr >"$dest/install.log" 2>&1 ||
  { cat "$dest/install.log"; fail "cmake --install"; }
root="$dest/usr"
for f in bin/ringsip share/ringsip/assets/settings.json share/ringsip/assets/table/stage_info \
         share/applications/ringsip.desktop; do
  [ -f "$root/$f" ] || fail "$f is not installed"
done
for size in 16 24 32 48 64 128 256 512; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/ringsip.png"
  [ -s "$icon" ] || fail "no ${size} px icon"
  # The PNG header's width and height.
  dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')
  want=$(printf '0 0 %d %d 0 0 %d %d' $((size / 256)) $((size % 256)) $((size / 256)) $((size % 256)))
  [ "$dims" = "$want" ] || fail "the ${size} px icon is not ${size} x ${size} ($dims)"
done
grep -qx 'Exec=/usr/bin/ringsip' "$root/share/applications/ringsip.desktop" || fail "the entry does not start /usr/bin/ringsip"
grep -qx 'Icon=ringsip' "$root/share/applications/ringsip.desktop" || fail "the entry has no icon"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$root/share/applications/ringsip.desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate not installed: the entry's format is not checked"
fi

# From another folder, with nothing saying where the assets are.
mkdir "$dest/elsewhere"
cd "$dest/elsewhere" || fail "cd"
env -u RINGSIP_ASSETS HOME="$dest/home" XDG_DATA_HOME="$dest/data" XDG_CONFIG_HOME="$dest/config" \
  "$root/bin/ringsip" --headless --screenshot shot.png --after 0.5 >out.txt 2>err.txt ||
  { cat err.txt; fail "the installed program did not run"; }
grep -q "assets: $root/share/ringsip/assets" err.txt || { cat err.txt; fail "the installed assets were not used"; }
[ -s shot.png ] || fail "no screenshot"
# A folder without assets given by name: one line that says where it looked.
env -u RINGSIP_ASSETS "$root/bin/ringsip" --headless --screenshot shot2.png --assets "$dest/none" >out.txt 2>err.txt
[ $? -eq 1 ] || fail "a folder without assets must end with 1"
grep -q "looked in $dest/none (--assets)" err.txt || { cat err.txt; fail "the error does not say where it looked"; }
echo "installed into $dest: the program runs from anywhere with its assets, entry and icons"

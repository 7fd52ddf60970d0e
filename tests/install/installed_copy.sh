#!/usr/bin/env bash
# cmake --install into a temporary prefix, then the installed copy started from
# another folder under a virtual X server, with its tree read-only: it plays free
# for a second (Space, as a user would press it) and is closed by SIGTERM. Nothing
# under the prefix may change; the playlist goes to the user's data folder.
# Usage: installed_copy.sh <build folder> <application id>
. "$(dirname "$0")/lib.sh"

command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"

install_velmora
lib=$PREFIX/lib/velmora

# The layout: everything the application runs from in one folder, a link in bin.
[ "$(readlink "$PREFIX/bin/velmora")" = ../lib/velmora/velmora ] || fail "bin/velmora is not a relative link"
for f in velmora installed help/help.htm icons/open.ico images/velmora.png \
         skins/radar/radar.bmp skins/metronome/metronome12.bmp "songs/Evening Waltz.xms"; do
    [ -f "$lib/$f" ] || fail "missing $lib/$f"
done
[ -x "$lib/velmora" ] || fail "the executable is not executable"
# Nothing of the build folder's own (a playlist of a run there, tools, tests).
extra=$(cd "$lib" && find . -maxdepth 1 ! -name . ! -name velmora ! -name installed \
        ! -name help ! -name icons ! -name images ! -name skins ! -name songs)
[ -z "$extra" ] || fail "unexpected files in lib/velmora: $extra"
share=$PREFIX/share
for f in "applications/$APP_ID.desktop" "metainfo/$APP_ID.metainfo.xml" \
         "mime/packages/$APP_ID.xml" man/man1/velmora.1.gz doc/velmora/copyright; do
    [ -f "$share/$f" ] || fail "missing share/$f"
done
for size in 16 32 48 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/$APP_ID.png
    [ -f "$icon" ] || fail "missing $icon"
    # A PNG's width and height: 32-bit big-endian numbers at bytes 16 and 20.
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$icon")
    [ "$w $h" = "$size $size" ] || fail "$icon is $w x $h, not $size x $size"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$share/applications/$APP_ID.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$share/metainfo/$APP_ID.metainfo.xml" || fail "metainfo"
fi

# The installed copy, read-only, run by a user who has never run it.
chmod -R a-w "$PREFIX"
before=$(prefix_listing)
fresh_user
start_xvfb
start_velmora
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
[ -n "$win" ] || fail "no Velmora window"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool key space
sleep 1
stop_velmora

[ "$(prefix_listing)" = "$before" ] || {
    diff <(echo "$before") <(prefix_listing) >&2 || true
    fail "something under the prefix changed"
}
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "files written into the folder it was started from"
[ -f "$(USER_PLAYLIST)" ] || fail "no playlist in the data folder"
# The first run's list: the demo songs of the installed copy.
playlist_text | grep -q "File_Name=\"$lib/songs/Evening Waltz.xms\"" || {
    playlist_text >&2
    fail "the playlist does not hold the installed demo songs"
}
grep -q '^BeatVolume=' "$XDG_CONFIG_HOME/Quorvane/Velmora.conf" || fail "settings not saved"
echo "PASS"

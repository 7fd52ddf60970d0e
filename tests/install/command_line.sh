#!/usr/bin/env bash
# The installed copy's command line: --version, --help and an unknown option
# answer without a display; a song given as an argument joins the playlist, a
# playlist takes its place, a missing file is no reason to fail; and a second
# start hands its file to the running copy instead of opening a window.
# Usage: command_line.sh <build folder> <application id> <version>
. "$(dirname "$0")/lib.sh"
VERSION=$3

install_velmora
fresh_user
lib=$PREFIX/lib/velmora
velmora=$PREFIX/bin/velmora

# --- answers in the terminal, with no window system at all ---------------------
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
[ "$(no_display "$velmora" --version)" = "Velmora $VERSION" ] || fail "--version"
no_display "$velmora" --help >"$WORK/help" || fail "--help exit status"
head -1 "$WORK/help" | grep -qx 'Usage: velmora \[options\] \[file...\]' || fail "--help text"
status=0
no_display "$velmora" --bogus song.xms >"$WORK/out" 2>"$WORK/err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option gives status $status, not 2"
[ ! -s "$WORK/out" ] || fail "an unknown option printed to standard output"
grep -qx "velmora: unknown option '--bogus'" "$WORK/err" || { cat "$WORK/err" >&2; fail "unknown option message"; }

# --- files given at start-up --------------------------------------------------------
export QT_QPA_PLATFORM=offscreen
mine=$WORK/elsewhere
cp "$lib/songs/Tarantella.xms" "$mine/my.first song.xms"
cp "$lib/songs/Evening Waltz.xms" "$mine/Second.xms"

# A relative path, as a terminal user types it, against the folder of the call.
start_velmora "my.first song.xms"
stop_velmora
text=$(playlist_text)
rows=$(grep -c '<Song ' <<<"$text")
[ "$rows" -eq 4 ] || fail "expected the three demo songs and one more, got $rows rows"
grep '<Song ' <<<"$text" | tail -1 | grep -q "File_Name=\"$mine/my.first song.xms\" Display_Name=\"my\"" ||
    { echo "$text" >&2; fail "the song was not appended by the display-name rule"; }

# A playlist takes the place of the list.
{ printf '\xff\xfe'; printf '<?xml version="1.0" encoding="UTF-16"?>\n<Velmora_PlayList>\n  <Song File_Name="%s" Display_Name="Only"></Song>\n</Velmora_PlayList>\n' "$mine/Second.xms" |
    iconv -f UTF-8 -t UTF-16LE; } >"$mine/set.xmp"
start_velmora "$mine/set.xmp"
stop_velmora
[ "$(playlist_text | grep -c '<Song ')" -eq 1 ] || fail "the playlist did not replace the list"
playlist_text | grep -q 'Display_Name="Only"' || fail "the playlist's row is missing"

# A file that does not exist: the window still opens and closes normally, and
# the list stays as it was.
start_velmora "$WORK/gone.xms"
stop_velmora
[ "$(playlist_text | grep -c '<Song ')" -eq 1 ] || fail "a missing file changed the list"

# --- a second start hands its file to the running copy ------------------------------
start_velmora
first=$APP_PID
started=$(date +%s)
status=0
timeout 30 "$velmora" "$mine/Second.xms" >"$WORK/second.out" 2>"$WORK/second.err" || status=$?
[ "$status" -eq 0 ] || { cat "$WORK/second.err" >&2; fail "the second start ended with $status"; }
kill -0 "$first" || fail "the running copy ended"
[ $(( $(date +%s) - started )) -lt 10 ] || fail "the hand-over took more than ten seconds"
APP_PID=$first
stop_velmora
text=$(playlist_text)
[ "$(grep -c '<Song ' <<<"$text")" -eq 2 ] || { echo "$text" >&2; fail "the handed-over song is not in the list"; }
grep '<Song ' <<<"$text" | tail -1 | grep -q 'Display_Name="Second"' || fail "the handed-over song is not last"
echo "PASS"

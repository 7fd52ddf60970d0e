#!/usr/bin/env bash
# The Debian package that ./setup package makes: its name, its control fields
# and its contents (the program, its data folders and the desktop's files).
# Usage: debian_package.sh <build folder> <application id> <version>
. "$(dirname "$0")/lib.sh"
VERSION=$3

for tool in dpkg-deb dpkg-shlibdeps cpack readelf; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
arch=$(dpkg --print-architecture)
(cd "$BUILD" && cpack -G DEB -B "$WORK/package" >"$WORK/cpack.log" 2>&1) || {
    cat "$WORK/cpack.log" >&2
    fail "cpack"
}
deb=$WORK/package/velmora_${VERSION}_${arch}.deb
[ -f "$deb" ] || { ls "$WORK/package" >&2; fail "no $(basename "$deb")"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libfluidsynth3 librtmidi6 \
           qt6-qpa-plugins timgm6mb-soundfont fonts-dejavu-core; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

dpkg-deb -c "$deb" >"$WORK/contents"
has() { grep -Fq -- "$1" "$WORK/contents" || fail "the package lacks $1"; }
has "./usr/bin/velmora -> ../lib/velmora/velmora"
for f in velmora installed help/help.htm icons/open.ico images/velmora.png \
         skins/radar/radar0.bmp skins/ball/ball.bmp "songs/Tempo Ladder.xms"; do
    has " ./usr/lib/velmora/$f"
done
for f in "applications/$APP_ID.desktop" "metainfo/$APP_ID.metainfo.xml" \
         "mime/packages/$APP_ID.xml" "icons/hicolor/48x48/apps/$APP_ID.png" \
         "icons/hicolor/256x256/apps/$APP_ID.png" man/man1/velmora.1.gz \
         doc/velmora/copyright doc/velmora/changelog.gz; do
    has " ./usr/share/$f"
done
! grep -v ' root/root ' "$WORK/contents" | grep -q . || fail "files not owned by root"
! grep -Eq 'playlist\.xmp|/tests?/|velmora_artgen' "$WORK/contents" || fail "build leftovers in the package"

# Shipped without the debugging sections that RelWithDebInfo builds carry.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/velmora/velmora >"$WORK/velmora"
! readelf -S "$WORK/velmora" | grep -q '\.debug_info' || fail "the executable is not stripped"
echo "PASS"

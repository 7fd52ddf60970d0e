#!/usr/bin/env bash
# CPU use of the real application playing at 120/4 (its start-up tempo) under a
# virtual X server of the given size, once per skin: Space starts free play, the
# controls hide after five seconds, then the process's user and system time over
# SECS seconds is divided by the wall time.
# Usage: [SIZE=1920x1080] [SECS=30] [TEXTONLY=1] bench/play_cpu.sh [build-dir] [skin...]
#        (needs Xvfb and xdotool; default skins: metronome radar infinity ball)
set -euo pipefail
BUILD=$(realpath "${1:-build}")
shift || true
SKINS=("$@")
[ ${#SKINS[@]} -gt 0 ] || SKINS=(metronome radar infinity ball)
SIZE=${SIZE:-1920x1080}
SECS=${SECS:-30}
tck=$(getconf CLK_TCK)
source "$(dirname "$0")/../tools/virtual-display.sh"
for skin in "${SKINS[@]}"; do
    start_virtual_display "$SIZE"
    home=$(mktemp -d)
    mkdir -p "$home/.config/Quorvane"
    printf '[General]\nShowTips=0\nSkin=%s\n' "$skin" > "$home/.config/Quorvane/Velmora.conf"
    (cd / && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        exec "$BUILD/bin/velmora") >/dev/null 2>&1 &
    app=$!
    sleep 3
    win=$(xdotool search --onlyvisible --name '^Velmora$' | tail -1)
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    xdotool key space
    sleep 7
    [ -n "${TEXTONLY:-}" ] && { xdotool key F7; sleep 1; }
    read -r -a s0 < "/proc/$app/stat"
    t0=$(date +%s.%N)
    sleep "$SECS"
    read -r -a s1 < "/proc/$app/stat"
    t1=$(date +%s.%N)
    ticks=$(( s1[13] + s1[14] - s0[13] - s0[14] ))
    printf '%s %-9s %s%% of a core over %s s\n' "$SIZE" "$skin" \
        "$(echo "scale=2; 100 * $ticks / $tck / ($t1 - $t0)" | bc)" "$SECS"
    kill -TERM "$app"
    wait "$app" || true
    kill "$XVFB_PID"
    rm -rf "$home"
done

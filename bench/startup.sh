#!/usr/bin/env bash
# Start-up and exit times of the real application under a virtual X server,
# started from another folder as a desktop would: from launch to the main window
# mapped, and from the close request (SIGTERM, which closes the window the normal
# way) to the process's exit. Prints the median and the maximum of N runs. The
# first run is a first start (no stored settings: the device search tries the
# outputs, the tips window opens); the others start as a user's later runs do.
# Usage: [SIZE=1920x1080] bench/startup.sh [build-dir] [runs]     (needs Xvfb, xdotool, xev)
set -euo pipefail
BUILD=$(realpath "${1:-build}")
RUNS=${2:-10}
SIZE=${SIZE:-1280x800}
source "$(dirname "$0")/../tools/virtual-display.sh"
start_virtual_display "$SIZE"
trap 'kill $XVFB_PID ${XEV_PID:-} 2>/dev/null || true' EXIT
home=$(mktemp -d)
now() { date +%s.%N; }
starts=()
exits=()
# The server's own notices of windows being created and mapped, read as they
# come (polling with a client many times a second would take the processor from
# the application being timed, and crowd the server it connects to).
coproc XEV { exec stdbuf -oL xev -root -event substructure 2>/dev/null; }
sleep 0.2
fullScreen=${SIZE/x/, height }   # "1280, height 800" as xev prints a size

# Launches until the main window is mapped; 1 when the process ended first.
launch() {
    local line created=() window
    t0=$(now)
    (cd / && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        exec "$BUILD/bin/velmora") >/dev/null 2>"$home/stderr" &
    app=$!
    # The splash carries the same name: the main window is the one created
    # with the size of the screen.
    while :; do
        if ! read -r -t 0.05 -u "${XEV[0]}" line; then
            kill -0 "$app" 2>/dev/null && continue
            wait "$app" || true
            return 1
        fi
        case $line in
        CreateNotify*)
            read -r -u "${XEV[0]}" line
            if [[ $line == *"width $fullScreen"* ]]; then
                window=${line#*window }
                created+=("${window%%,*}")
            fi
            ;;
        MapNotify*)
            read -r -u "${XEV[0]}" line
            window=${line#*window }
            window=${window%%,*}
            for w in "${created[@]}"; do
                if [ "$w" = "$window" ]; then
                    t1=$(now)
                    return 0
                fi
            done
            ;;
        esac
    done
}
failed=0
for i in $(seq "$RUNS"); do
    # On a loaded machine the virtual server now and then refuses a connection
    # ("could not connect to display"), before any of Velmora's own code runs:
    # such a launch is counted and made again.
    until launch; do
        failed=$((failed + 1))
        echo "launch $i ended before its window showed: $(grep -m1 . "$home/stderr" || true)" >&2
        [ "$failed" -lt 5 ] || exit 1
    done
    sleep 0.5
    t2=$(now)
    kill -TERM "$app"
    wait "$app" || true
    t3=$(now)
    starts+=("$(echo "($t1 - $t0) * 1000" | bc)")
    exits+=("$(echo "($t3 - $t2) * 1000" | bc)")
done
stats() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "median %.0f ms, max %.0f ms\n", (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2), a[NR]}'; }
echo "start (launch to main window mapped), $RUNS runs: $(stats "${starts[@]}") (first start ${starts[0]%.*} ms)"
echo "exit (close request to process exit),  $RUNS runs: $(stats "${exits[@]}")"
[ "$failed" -eq 0 ] || echo "launches made again after the server refused them: $failed"
rm -rf "$home"

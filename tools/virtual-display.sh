# Sourced by the screenshot and benchmark scripts: start_virtual_display SIZE
# starts Xvfb with a screen of SIZE (e.g. 1280x800) on a display number of its
# own and waits until it answers; it sets DISPLAY and XVFB_PID. Numbers are
# taken from a high range (the low ones, :0 first, are where other servers and
# scripts look) and tried again when the server does not come up.
start_virtual_display() {
    local size=$1 number
    for _ in $(seq 50); do
        number=$((400 + RANDOM % 500))
        [ -e "/tmp/.X$number-lock" ] && continue
        Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=:$number
        until xdotool getdisplaygeometry >/dev/null 2>&1; do
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
        kill -0 "$XVFB_PID" 2>/dev/null && return 0
    done
    echo "no virtual X server could be started" >&2
    return 1
}

# Shared by the tests of the installed application. Each test installs the build
# into a prefix of its own under a temporary folder and points HOME, the XDG
# folders and the hand-over socket there, so tests never meet each other or a
# copy of Velmora the developer runs.

set -euo pipefail

BUILD=$(realpath "$1")
APP_ID=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-install.XXXXXX")
PREFIX=$WORK/prefix
APP_PID=
XVFB_PID=

cleanup() {
    if [ -n "$APP_PID" ]; then kill -KILL "$APP_PID" 2>/dev/null || true; fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    chmod -R u+w "$WORK" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIP: $*"
    exit 77
}

install_velmora() {
    cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || {
        cat "$WORK/install.log" >&2
        fail "cmake --install"
    }
}

# A user who has not run Velmora yet, except for having seen the tips.
fresh_user() {
    export HOME=$WORK/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
    export XDG_CACHE_HOME=$HOME/.cache XDG_RUNTIME_DIR=$WORK/run
    export VELMORA_INSTANCE_SOCKET=$WORK/run/velmora
    mkdir -p "$XDG_CONFIG_HOME/Quorvane" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$WORK/elsewhere"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf 'ShowTips=0\n' >"$XDG_CONFIG_HOME/Quorvane/Velmora.conf"
}

USER_PLAYLIST() { echo "$XDG_DATA_HOME/Quorvane/VelmoraApp/playlist.xmp"; }

# The playlist kept between runs, as UTF-8 text.
playlist_text() {
    iconv -f UTF-16 -t UTF-8 "$(USER_PLAYLIST)"
}

# Whether process $1 has its own SIGTERM handler: Velmora installs it once its
# windows are made, so from then on it is ready and closes the normal way.
catches_term() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}

# A virtual X server on a display number nobody uses; Velmora draws there.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.err" &
    XVFB_PID=$!
    local i
    for i in $(seq 100); do
        [ -s "$WORK/display" ] && break
        sleep 0.1
    done
    [ -s "$WORK/display" ] || { cat "$WORK/xvfb.err" >&2; fail "Xvfb did not start"; }
    export DISPLAY=:$(head -1 "$WORK/display")
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

# start_velmora ARGS...: starts the installed copy from another folder.
start_velmora() {
    (cd "$WORK/elsewhere" && exec "$PREFIX/bin/velmora" "$@") >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
    local i
    for i in $(seq 300); do
        catches_term "$APP_PID" && return 0
        kill -0 "$APP_PID" 2>/dev/null || { cat "$WORK/app.err" >&2; fail "Velmora ended while starting"; }
        sleep 0.1
    done
    fail "Velmora did not start within 30 seconds"
}

# Ends it as a logout would; it must close the normal way.
stop_velmora() {
    kill -TERM "$APP_PID"
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=
    [ "$status" -eq 0 ] || { cat "$WORK/app.err" >&2; fail "Velmora ended with status $status"; }
}

# Every file and folder under the prefix with its size, time and mode.
prefix_listing() {
    (cd "$PREFIX" && find . -printf '%p %y %s %T@ %m\n' | sort)
}

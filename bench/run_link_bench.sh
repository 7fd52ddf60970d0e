#!/usr/bin/env bash
# Runs the Link benchmark in a private network namespace whose only interface
# is loopback (Link multicasts on every interface, so it never runs outside
# one): a peer process keeps a session at 120/4, Velmora follows it for 200
# beats, then the peer changes its tempo. About two minutes.
#
# Usage: bench/run_link_bench.sh [build-dir] [link_bench options...]
set -uo pipefail
BUILD=${1:-build}
shift || true
NETNS=${NETNS_LOOPBACK:-$(dirname "$0")/../../shared/tools/netns-loopback}
if [ ! -x "$NETNS" ]; then
    echo "netns-loopback not found at $NETNS (set NETNS_LOOPBACK): not run" >&2
    exit 77
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
"$NETNS" "$BUILD/bench/link_bench" --beats 200 "$@"
rc=$?
[ $rc -eq 77 ] && echo "no network namespace can be made here: not run" >&2
exit $rc

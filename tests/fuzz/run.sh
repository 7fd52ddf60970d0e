#!/usr/bin/env bash
# Runs each fuzz target for SECONDS seconds, one after the other (they are heavy:
# two at once would only share the cores), and prints how many inputs each one
# tried and what it found. Inputs that reach new code are kept in the work
# folder's corpus between runs; findings land in its findings/<target>/ folder,
# to be copied into tests/fuzz/corpus/<target>/ once fixed.
#
# usage: tests/fuzz/run.sh SECONDS [build folder, default build-fuzz] [target ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:?usage: tests/fuzz/run.sh SECONDS [build folder] [target ...]}
build=$(cd "${2:-$root/build-fuzz}" && pwd)
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(song_playback song_editor playlist settings sync_client play_string)

work=$build/fuzz-work
status=0
printf '%-14s %12s %10s %9s\n' target executions "per second" findings
for t in "${targets[@]}"; do
    program=$build/fuzz/fuzz_$t
    [ -x "$program" ] || { echo "missing $program: build it first (see tests/fuzz/README.md)" >&2; exit 2; }
    case $t in
        song_*|playlist) dict=xml.dict ;;
        settings) dict=settings.dict ;;
        sync_client) dict=sync.dict ;;
        play_string) dict=play_string.dict ;;
    esac
    mkdir -p "$work/corpus/$t" "$work/findings/$t"
    log=$work/$t.log
    # -timeout: the inputs are a few kilobytes, read in milliseconds; one that takes
    # ten seconds is a finding in itself. (Two seconds gave false alarms on a
    # machine with a load of twelve on two cores.)
    "$program" "$work/corpus/$t" "$here/corpus/$t" -dict="$here/dict/$dict" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/findings/$t/" -print_final_stats=1 >"$log" 2>&1 || true
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    found=$(find "$work/findings/$t" -type f | wc -l)
    rate='?'
    [ -n "$took" ] && [ -n "$runs" ] && [ "$took" -gt 0 ] && rate=$(( runs / took ))
    printf '%-14s %12s %10s %9s\n' "$t" "${runs:-?}" "$rate" "$found"
    [ "$found" -eq 0 ] || { status=1; find "$work/findings/$t" -type f | sed 's/^/    /'; }
done
exit $status

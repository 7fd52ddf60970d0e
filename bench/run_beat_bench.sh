#!/usr/bin/env bash
# Runs the tempo benchmark at every setting: the exact policy idle and with the
# window thread stalled on purpose (60 ms every 3 s), each with the built-in
# synthesizer's sound measured; then the older timer policy at every setting,
# idle and stalled, and the ratio of the tempo errors; then 120/4 again with
# the other core fully loaded. A probe thread reports the machine's own
# lateness beside every run.
#
# Usage: bench/run_beat_bench.sh [build-dir] [--quick]
#   full:  200 beats a setting (1000 at 240/32, whose beats are short):
#          about 35 minutes
#   quick: 40 beats a setting (200 at 240/32): about 8 minutes
set -euo pipefail
BUILD=${1:-build}
BEATS=${BEATS:-200}
[ "${2:-}" = "--quick" ] && BEATS=40
BIN="$BUILD/bench/beat_bench"
SETTINGS=("120 4" "96 4" "200 8" "240 32" "40 4")
STALL=(--stall-ms 60 --stall-every 3000)
out=$(mktemp -d)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$out}

beats_for() { [ "$1 $2" = "240 32" ] && echo $((BEATS * 5)) || echo "$BEATS"; }

# The exact policy one run at a time, idle and stalled.
i=0
for s in "${SETTINGS[@]}"; do
    set -- $s
    n=$(beats_for "$1" "$2")
    "$BIN" --tempo "$1" --unit "$2" --beats "$n" > "$out/exact$i"
    "$BIN" --tempo "$1" --unit "$2" --beats "$n" "${STALL[@]}" --wav "$out/stalled$i.wav" \
        > "$out/stalled$i"
    i=$((i + 1))
done
# The older policy, all settings at once (it draws nothing and its errors are
# large enough not to need an idle machine).
i=0
for s in "${SETTINGS[@]}"; do
    set -- $s
    n=$(beats_for "$1" "$2")
    "$BIN" --tempo "$1" --unit "$2" --beats "$n" --literal > "$out/literal$i" &
    "$BIN" --tempo "$1" --unit "$2" --beats "$n" --literal "${STALL[@]}" > "$out/literalstalled$i" &
    i=$((i + 1))
done
wait
for j in $(seq 0 $((i - 1))); do
    cat "$out/exact$j" "$out/stalled$j" "$out/literal$j" "$out/literalstalled$j"
done

error_of() { grep -o 'error *[+-][0-9.]*' "$1" | head -1 | awk '{print $2}'; }
echo "ratio of tempo errors (older / exact), idle and stalled:"
for j in $(seq 0 $((i - 1))); do
    for kind in "exact literal" "stalled literalstalled"; do
        set -- $kind
        e=$(error_of "$out/$1$j")
        l=$(error_of "$out/$2$j")
        awk -v e="$e" -v l="$l" -v s="${SETTINGS[$j]}" -v k="$1" 'BEGIN {
            ae = e < 0 ? -e : e; al = l < 0 ? -l : l; if (ae < 1e-4) ae = 1e-4;
            printf "  %-7s %-8s %10.0fx\n", s, (k == "exact" ? "idle" : "stalled"), al / ae }'
    done
done

echo "120/4 with the other core fully loaded:"
nice -n 0 bash -c 'while :; do :; done' & LOAD=$!
"$BIN" --tempo 120 --unit 4 --beats "$BEATS" || true
kill $LOAD
echo "sound of the stalled runs: $out/stalled*.wav (kept)"
rm -f "$out"/exact* "$out"/literal* "$out"/stalled[0-9]

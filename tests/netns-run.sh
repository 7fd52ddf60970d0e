#!/bin/sh
# Runs a test in a loopback-only network namespace through netns-loopback (the
# first argument). Where no such namespace can be made here, the test is
# skipped (77) and never run outside one: Link's multicast must not reach a
# real network.
tool=$1
shift
skip() {
    echo "$1: skipped"
    exit 77
}
[ -x "$tool" ] || skip "netns-loopback not found at $tool"
command -v unshare >/dev/null 2>&1 || skip "unshare not found"
command -v ip >/dev/null 2>&1 || skip "ip not found"
unshare -rn true 2>/dev/null || skip "no network namespace can be made here"
exec "$tool" "$@"

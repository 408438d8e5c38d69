#!/usr/bin/env bash
# scripts/run-suite over a build folder of stand-in tests: a test that fails once and then passes fails the
# run unless the quarantine lists it; a test that passes, or skips with its reason, does not.
suite="$(cd "$(dirname "$0")/../.." && pwd)/scripts/run-suite"
# shellcheck source=script_cases.sh
source "$(dirname "$0")/script_cases.sh"

# run <case name> <expected exit: 0 or nonzero> <quarantine text> <CTestTestfile text>
run() {
    local name=$1 want=$2 held=$3 tests=$4 dir="$work/$1"
    mkdir -p "$dir"
    printf '%s\n' "$tests" >"$dir/CTestTestfile.cmake"
    printf '%s\n' "$held" >"$dir/quarantine.txt"
    QUARANTINE="$dir/quarantine.txt" "$suite" "$dir" 1 >"$dir/out" 2>&1
    expect "$name" "$want" $? "$dir/out"
}

flaky='add_test(Flaky.OnceThenPasses /bin/sh -c "test -f tried && exit 0; touch tried; exit 1")'
steady='add_test(Steady.Passes /bin/true)'
broken='add_test(Broken.Always /bin/false)'
# GoogleTest's way of saying a test skipped, with the reason under the "Skipped" line.
printf '%s\n' 'echo "t.cpp:1: Skipped"' 'echo "the peer offers no X448"' 'echo "[  SKIPPED ] Peer.Lacking"' \
    >"$work/skip.sh"
skipping='add_test(Peer.Lacking /bin/sh '"$work/skip.sh"')
set_tests_properties(Peer.Lacking PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")'

run passing 0 "" "$steady"
run flaky_fails_the_run 1 "# none" "$steady
$flaky"
run flaky_quarantined_passes 0 "Flaky.OnceThenPasses fails its first try when the disk is slow" "$flaky"
run failing_fails_the_run 1 "" "$broken"
run quarantine_does_not_hide_a_failure 1 "Broken.Always no cause" "$broken"
run skipped_is_named_with_its_reason 0 "" "$skipping"
grep -q "Peer.Lacking: the peer offers no X448" "$work/skipped_is_named_with_its_reason/out" || {
    echo "FAIL the skipped test and its reason are not listed"
    cat "$work/skipped_is_named_with_its_reason/out"
    status=1
}
grep -q "FAILS THE RUN" "$work/flaky_fails_the_run/out" || { echo "FAIL the flaky test is not named"; status=1; }
exit $status

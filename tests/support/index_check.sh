#!/usr/bin/env bash
# scripts/check-readmes over a small tree of its own: ARCHITECTURE.md's index of behaviours passes while
# every entry's file defines the functions it names, and fails naming the entry when a function is
# renamed, only called there, or its file is gone.
checker="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-readmes"
# shellcheck source=script_cases.sh
source "$(dirname "$0")/script_cases.sh"

# run <case name> <expected exit: 0 or nonzero> <text the output must hold, or ""> <index rows>
run() {
    local name=$1 want=$2 said=$3 rows=$4 dir="$work/$1"
    mkdir -p "$dir/scripts" "$dir/grid"
    cp "$checker" "$dir/scripts/check-readmes"
    cat >"$dir/grid/press.cpp" <<'EOF'
namespace sr::grid {
void stopAll(); // declared only
void press(int slot, int& velocity) {
    stopAll();
    if (slot > 0) {
        velocity = 1;
    }
}
void Board::release(int slot) const noexcept {
    press(slot, slot);
}
} // namespace sr::grid
EOF
    printf '%s\n' '# grid' '- `press`: the presses.' >"$dir/grid/README.md"
    printf '%s\n' '# t' '' '## Where each behaviour starts' '' '| behaviour | starts at |' '|---|---|' "$rows" '' \
        '## Later' '`grid/gone.cpp: notChecked` after the index' >"$dir/ARCHITECTURE.md"
    (cd "$dir" && GIT_DIR=/nonexistent python3 scripts/check-readmes) >"$dir/out" 2>&1
    expect "$name" "$want" $? "$dir/out" "$said"
}

run defined 0 "" '| press | `grid/press.cpp: press, Board::release` and `grid/press.cpp` |'
run renamed 1 '`grid/press.cpp: pressed`: grid/press.cpp defines no function pressed' \
    '| press | `grid/press.cpp: press` then `grid/press.cpp: pressed` |'
run only_declared 1 'grid/press.cpp defines no function stopAll' '| stop | `grid/press.cpp: stopAll` |'
run wrong_class 1 'grid/press.cpp defines no function Other::release' '| release | `grid/press.cpp: Other::release` |'
run file_gone 1 '`grid/pressing.cpp: press`: grid/pressing.cpp does not exist' '| press | `grid/pressing.cpp: press` |'
run file_alone_gone 1 'index names `grid/pressing.cpp`, which does not exist' '| press | see `grid/pressing.cpp` |'
run no_entries 1 'lists no entry' '| press | nothing named |'
exit $status

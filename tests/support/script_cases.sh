# Sourced by the checks that run a script of scripts/ over stand-in cases: a scratch folder removed at
# exit ($work), the overall result ($status) and the verdict on one case.
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# expect <case name> <expected exit: 0 or nonzero> <exit> <output file> [text the output must hold]
expect() {
    local name=$1 want=$2 rc=$3 out=$4 said=${5:-}
    if { [ "$want" = 0 ] && [ "$rc" -ne 0 ]; } || { [ "$want" != 0 ] && [ "$rc" -eq 0 ]; } ||
        { [ -n "$said" ] && ! grep -qF -- "$said" "$out"; }; then
        echo "FAIL $name: exit $rc, expected $want${said:+ and \"$said\"}"
        cat "$out"
        status=1
    else
        echo "ok   $name (exit $rc)"
    fi
}

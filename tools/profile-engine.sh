#!/usr/bin/env bash
# Instructions per stereo sample of the dropout engine at 48 kHz, counted by callgrind (repeatable
# on a busy machine, unlike wall-clock time), for the defaults, the worst settings and bypass, with
# the shares of the ported effects and of the filters; then prepare at 48 and 192 kHz, the first
# time at a rate and again.
#
#   tools/profile-engine.sh [build-folder] [seconds]     (defaults: build-profile, 1)
set -euo pipefail

build="${1:-build-profile}"
seconds="${2:-1}"

# shellcheck source=tools/callgrind.sh
source "$(dirname "${BASH_SOURCE[0]}")/callgrind.sh"
driver="$(profileDriver "$build" hlvd_profile -DHLVD_BUILD_PLUGIN=OFF)"

# Inclusive instructions of every function, one "count<TAB>name" line each.
profile()
{
    local out="$work/$1.out"
    shift
    callgrindRun "$out" "$@"
    cp "$out.stdout" "$work/stdout"
    inclusiveCounts "$out" >"$work/functions"
    # Self instructions, one "count<TAB>file<TAB>function" line per source file and function: code
    # the optimiser inlined into its callers still counts to the file it came from.
    callgrind_annotate --auto=no --threshold=100 "$out" 2>/dev/null | sed -n '/file:function/,$p' |
        sed -nE 's/^ *([0-9,]+) \([^)]*\) +([^:]*):(.*)$/\1\t\2\t\3/p' | tr -d ',' >"$work/self"
}

# Sum of the self counts of the code from source files matching one extended regex or in functions
# matching another: a unit's share wherever the optimiser put its code.
selfShare()
{
    awk -F'\t' -v file="$1" -v fn="$2" '$2 ~ file || $3 ~ fn { s += $1 } END { printf "%d", s }' \
        "$work/self"
}

# Sum of the inclusive counts of functions whose name matches an extended regex.
share() { sumOf "$work/functions" "$1"; }

# The largest inclusive count among matching functions: one effect's outermost entry, whichever
# of its wrapper and its block function the optimiser kept.
outermost() { largestOf "$work/functions" "$1"; }

effects=(Pockey2 DeRez3 Flutter2 DarkNoise TapeDust ElectroHat)

report()
{
    local setting="$1"
    profile "$setting" '*profiledRender*' "$driver" render "$setting" "$seconds"
    local samples total
    samples="$(sed -nE 's/^samples ([0-9]+)$/\1/p' "$work/stdout")"
    total="$(share 'profiledRender')"
    printf '%-9s %7s instructions per stereo sample' "$setting" "$(per "$total" "$samples")"
    local all=0 e n line=""
    for e in "${effects[@]}"; do
        n="$(outermost "fx_$e::$e>::process\\(float|fx_$e::$e::processBlock<float>")"
        all=$((all + n))
        line+="$(printf ' %s %s' "$e" "$(per "$n" "$samples")")"
    done
    printf ' | effects %s:%s' "$(per "$all" "$samples")" "$line"
    printf ' | filters %s\n' "$(per "$(selfShare 'engine/FilterQuad\.(h|cpp)$' 'FilterQuad::')" "$samples")"
}

report defaults
for t in 0 1 2 3 4 5; do report "worst$t"; done
report bypass

for rate in 48000 192000; do
    profile prepare '*profiledPrepare*' "$driver" prepare "$rate"
    first="$(share 'profiledPrepare')"
    profile prepare '*profiledRepeatPrepare*' "$driver" prepare "$rate"
    printf 'prepare at %s Hz: %s instructions the first time, %s at a rate prepared before\n' \
        "$rate" "$first" "$(share 'profiledRepeatPrepare')"
done

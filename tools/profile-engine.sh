#!/usr/bin/env bash
# Instructions per stereo sample of the dropout engine at 48 kHz, counted by callgrind (repeatable
# on a busy machine, unlike wall-clock time), for the defaults, the worst settings and bypass, with
# the shares of the ported effects and of the filters; then prepare at 48 kHz.
#
#   tools/profile-engine.sh [build-folder] [seconds]     (defaults: build-profile, 1)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
build="${1:-build-profile}"
seconds="${2:-1}"

if ! command -v valgrind >/dev/null; then
    sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends valgrind </dev/null
fi

# Release as shipped, plus symbols so that callgrind can name functions (-g changes no code).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
    -DHLVD_BUILD_PLUGIN=OFF -DHLVD_BUILD_TESTS=OFF -DHLVD_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target hlvd_profile >/dev/null
driver="$build/bench/hlvd_profile"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Inclusive instructions of every function, one "count<TAB>name" line each.
profile()
{
    local out="$work/$1.out"
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
        --toggle-collect="$1" "${@:2}" >"$work/stdout" 2>/dev/null
    # callgrind_annotate lists a function once per source file that contributed to it, and the
    # entries do not agree on what they include: keep each function's largest entry.
    callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null |
        sed -nE 's/^ *([0-9,]+) \([^)]*\) +[^:]*:(.*)$/\1\t\2/p' | sed -E 's/ \[\/[^]]*\]$//' | tr -d ',' |
        awk -F'\t' '$1 > m[$2] { m[$2] = $1 } END { for (f in m) printf "%d\t%s\n", m[f], f }' >"$work/functions"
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
share()
{
    awk -F'\t' -v re="$1" '$2 ~ re { s += $1 } END { printf "%d", s }' "$work/functions"
}

# The largest inclusive count among matching functions: one effect's outermost entry, whichever
# of its wrapper and its block function the optimiser kept.
outermost()
{
    awk -F'\t' -v re="$1" '$2 ~ re && $1 > m { m = $1 } END { printf "%d", m }' "$work/functions"
}

per() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", a / b }'; }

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

profile prepare '*profiledPrepare*' "$driver" prepare 48000
printf 'prepare at 48 kHz: %s instructions\n' "$(share 'profiledPrepare')"

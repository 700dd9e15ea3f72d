# Sourced by the profile scripts: instructions counted by callgrind, which repeats on a busy machine
# where wall-clock time does not. Works from the repository's root, in a temporary folder `work`.

cd "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! command -v valgrind >/dev/null; then
    sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends valgrind </dev/null
fi

# profileDriver FOLDER TARGET [CMAKE-OPTION...]: builds TARGET in FOLDER, Release as shipped plus
# symbols so that callgrind can name functions (-g changes no code); prints the executable's path.
profileDriver()
{
    local build="$1" target="$2"
    shift 2
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
        -DHLVD_BUILD_TESTS=OFF -DHLVD_BUILD_BENCH=ON "$@" >/dev/null
    cmake --build "$build" --target "$target" >/dev/null
    printf '%s/bench/%s' "$build" "$target"
}

# callgrindRun OUT PATTERN COMMAND...: runs COMMAND, counting only inside functions matching PATTERN
# (a callgrind wildcard); its output goes to OUT.stdout.
callgrindRun()
{
    local out="$1" pattern="$2"
    shift 2
    valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
        --toggle-collect="$pattern" "$@" >"$out.stdout" 2>/dev/null
}

# inclusiveCounts OUT: the inclusive instructions of every function, one "count<TAB>name" line each.
inclusiveCounts()
{
    # callgrind_annotate lists a function once per source file that contributed to it, and the
    # entries do not agree on what they include: keep each function's largest entry.
    callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
        sed -nE 's/^ *([0-9,]+) \([^)]*\) +[^:]*:(.*)$/\1\t\2/p' | sed -E 's/ \[\/[^]]*\]$//' | tr -d ',' |
        awk -F'\t' '$1 > m[$2] { m[$2] = $1 } END { for (f in m) printf "%d\t%s\n", m[f], f }'
}

# sumOf COUNTS REGEX: the sum of the inclusive counts of functions whose name matches REGEX.
sumOf()
{
    awk -F'\t' -v re="$2" '$2 ~ re { s += $1 } END { printf "%d", s }' "$1"
}

# largestOf COUNTS REGEX: the largest inclusive count among functions whose name matches REGEX: the
# outermost of functions that call each other.
largestOf()
{
    awk -F'\t' -v re="$2" '$2 ~ re && $1 > m { m = $1 } END { printf "%d", m }' "$1"
}

per() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", a / b }'; }

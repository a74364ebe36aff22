#!/usr/bin/env bash
# Runs the fuzz targets listed in a targets.tsv (written by CMake: name, program, seed folder,
# regression files).
#   run.sh check  LIST            every seed and regression case once per target, no search
#   run.sh search LIST SECONDS DIR a search of SECONDS per target; new inputs go to DIR/<name>
set -euo pipefail
mode=$1
list=$2
here="$(cd "$(dirname "$0")" && pwd)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../tests/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# What a single input may cost; the libraries' own limits are well below these.
limits=(-rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10)

failed=()
while IFS=$'\t' read -r name program seeds regressions; do
    [ -n "$name" ] || continue
    inputs=()
    if [ -d "$seeds" ]; then
        while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$seeds" -type f -print0 | sort -z)
    fi
    read -r -a cases <<<"$regressions"
    case "$mode" in
    check)
        if [ ${#inputs[@]} -eq 0 ] && [ ${#cases[@]} -eq 0 ]; then
            echo "fuzz-check: $name has no seeds" >&2
            failed+=("$name")
            continue
        fi
        if "$program" "${limits[@]}" "${inputs[@]}" "${cases[@]}" >"/tmp/fuzz-check-$name-$$.log" 2>&1; then
            echo "fuzz-check: $name: $(( ${#inputs[@]} + ${#cases[@]} )) inputs pass"
        else
            cat "/tmp/fuzz-check-$name-$$.log" >&2
            failed+=("$name")
        fi
        rm -f "/tmp/fuzz-check-$name-$$.log"
        ;;
    search)
        seconds=$3
        out="$4/$name"
        mkdir -p "$out"
        seed_list=$(IFS=,; echo "${cases[*]}")
        extra=()
        [ -n "$seed_list" ] && extra=(-seed_inputs="$seed_list")
        echo "fuzz: $name for ${seconds}s (new inputs in $out)"
        dirs=("$out")
        [ -d "$seeds" ] && dirs+=("$seeds")
        if ! "$program" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="$out/" "${extra[@]}" "${dirs[@]}"; then
            failed+=("$name")
        fi
        ;;
    *)
        echo "usage: run.sh check LIST | run.sh search LIST SECONDS DIR" >&2
        exit 2
        ;;
    esac
done <"$list"

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failing targets: ${failed[*]}" >&2
    exit 1
fi

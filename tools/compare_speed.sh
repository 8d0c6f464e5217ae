#!/usr/bin/env bash
# Compares the speed of two benchmark programs (galvorin_bench of two builds) on this machine:
# runs them alternately, pinned to one core, for a number of pairs, and prints each pair's search
# and perft rates and the median ratio NEW / OLD of each (above 1: NEW is faster). One run on a
# shared machine can be 10 % off; the median of alternated pairs is what to quote.
#
#   bash tools/compare_speed.sh OLD_BENCH NEW_BENCH [PAIRS] [all|search|perft]
#
# CORE (default 2) picks the core. The rates are read from the per-position lines, so benchmark
# programs of older builds, which print no summary lines, compare as well.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    sed -n '2,10p' "$0" >&2
    exit 2
fi
readonly OLD=$1 NEW=$2 PAIRS=${3:-5} PART=${4:-all} CORE=${CORE:-2}

# Prints "searchRate perftRate" of one run: total count over total time, 0 for a part not run.
rates_of_run() {
    local bench=$1 arguments=()
    [[ $PART != all ]] && arguments=("$PART")
    taskset -c "$CORE" "$bench" "${arguments[@]}" | awk '
        /^Position [0-9]+: nodes / { n += $4; t += $4 / $6 }
        /^Perft depth .*: leaves / { l += $(NF - 4); u += $(NF - 4) / $NF }
        END { printf "%.0f %.0f\n", (t > 0 ? n / t : 0), (u > 0 ? l / u : 0) }'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", (b > 0 ? a / b : 0) }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

search_ratios=() perft_ratios=()
echo "old: $OLD" && echo "new: $NEW" && echo "core $CORE, $PAIRS pairs, part $PART"
for ((pair = 1; pair <= PAIRS; ++pair)); do
    if ((pair % 2)); then
        old_rates=$(rates_of_run "$OLD") new_rates=$(rates_of_run "$NEW")
    else
        new_rates=$(rates_of_run "$NEW") old_rates=$(rates_of_run "$OLD")
    fi
    read -r old_search old_perft <<<"$old_rates"
    read -r new_search new_perft <<<"$new_rates"
    search_ratios+=("$(ratio "$new_search" "$old_search")")
    perft_ratios+=("$(ratio "$new_perft" "$old_perft")")
    echo "pair $pair: search nps old $old_search new $new_search ratio ${search_ratios[-1]};" \
        "perft leaves/s old $old_perft new $new_perft ratio ${perft_ratios[-1]}"
done
echo "median search ratio $(printf '%s\n' "${search_ratios[@]}" | median)"
echo "median perft ratio $(printf '%s\n' "${perft_ratios[@]}" | median)"

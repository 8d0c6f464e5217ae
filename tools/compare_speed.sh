#!/usr/bin/env bash
# Compares the speed of two benchmark programs (galvorin_bench of two builds) on this machine:
# runs them alternately for a number of pairs and prints, for each part measured, each pair's rates
# and the median ratio NEW / OLD (above 1: NEW is faster). One run on a shared machine can be 10 %
# off; the median of alternated pairs is what to quote.
#
#   bash tools/compare_speed.sh OLD_BENCH NEW_BENCH [PAIRS] [all|search|perft]
#
# "all" (the default) measures the search and the perft part. Both programs run on the cores the
# shell may use, or, when CORE names one or more cores (as taskset -c reads them), pinned there. The
# rates are read from the per-position lines, so benchmark programs of older builds, which print
# no summary lines, compare as well.
set -euo pipefail

usage() {
    sed -n '2,12p' "$0" >&2
    exit 2
}

[[ $# -lt 2 ]] && usage
readonly OLD=$1 NEW=$2 PAIRS=${3:-5} PART=${4:-all}
case $PART in
    all) parts=(search perft) arguments=() ;;
    search | perft) parts=("$PART") arguments=("$PART") ;;
    *) usage ;;
esac
pin=()
[[ -n ${CORE:-} ]] && pin=(taskset -c "$CORE")
declare -rA UNITS=([search]="nodes/s" [perft]="leaves/s")

run() {
    "${pin[@]}" "$1" "${arguments[@]}"
}

# The rate of one part in the output of one run: its total count over its total processor time.
rate_of() {
    local part=$1 output=$2 rate
    rate=$(awk -v part="$part" '
        part == "search" && /^Position [0-9]+: nodes / { n += $4; t += $4 / $6 }
        part == "perft" && /^Perft depth .*: leaves / { n += $(NF - 4); t += $(NF - 4) / $NF }
        END { if (t > 0) printf "%.0f\n", n / t }' <<<"$output")
    if [[ -z $rate ]]; then
        echo "no $part rates in the output of a run" >&2
        exit 1
    fi
    echo "$rate"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A ratios=()
echo "old: $OLD" && echo "new: $NEW"
echo "${CORE:+pinned by taskset -c $CORE, }$PAIRS pairs, part $PART"
for ((pair = 1; pair <= PAIRS; ++pair)); do
    if ((pair % 2)); then
        old_output=$(run "$OLD") new_output=$(run "$NEW")
    else
        new_output=$(run "$NEW") old_output=$(run "$OLD")
    fi
    line="pair $pair:"
    for part in "${parts[@]}"; do
        old_rate=$(rate_of "$part" "$old_output")
        new_rate=$(rate_of "$part" "$new_output")
        part_ratio=$(ratio "$new_rate" "$old_rate")
        ratios[$part]+="$part_ratio "
        line+=" $part ${UNITS[$part]} old $old_rate new $new_rate ratio $part_ratio;"
    done
    echo "${line%;}"
done
for part in "${parts[@]}"; do
    echo "median $part ratio $(tr ' ' '\n' <<<"${ratios[$part]}" | grep . | median)"
done

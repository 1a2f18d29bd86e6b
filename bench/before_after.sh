#!/usr/bin/env bash
# Prints the figures a player feels for two release builds side by side:
# scenario parsing speed (bench_script_parser, default allocator), then the
# window figures of bench/window_scene.py (its own Xvfb: time to window and
# to the scene, idle CPU and resident memory at a click wait).
#
#   bench/before_after.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
#
# Each build directory is a release build with -DNAVAREL_BENCH=ON that has
# the targets navarel and bench_script_parser built.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BEFORE_BUILD_DIR AFTER_BUILD_DIR" >&2
  exit 2
fi
before=$1
after=$2
here=$(dirname "$0")

parse_rate() {
  # The median of five runs, in MiB/s.
  "$1/bench/bench_script_parser" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null |
    python3 -c 'import json, sys
for run in json.load(sys.stdin)["benchmarks"]:
    if run.get("aggregate_name") == "median":
        print("%.1f" % (run["bytes_per_second"] / 1048576))'
}

printf '%-28s%14s%14s\n' '' before after
printf '%-28s%14s%14s\n' 'parse (MiB/s)' "$(parse_rate "$before")" "$(parse_rate "$after")"
"$here/window_scene.py" "before=$before/Classes/navarel" "after=$after/Classes/navarel" | tail -n +2

#!/usr/bin/env bash
# Prints the figures a player feels for two release builds side by side:
# scenario parsing speed (bench_script_parser, default allocator), the
# longest frame of a scene change of four new 1280x720 PNGs right after a
# click wait and the time from the boot to the first scene, headless
# (bench_scene_change of the after build, without and with its decode
# workers), then the window figures of bench/window_scene.py (its own Xvfb:
# time to window and to the scene, idle CPU and resident memory at a click
# wait), where the column "no workers" is the after build decoding every
# image where it is asked for, as before decoding ahead.
#
#   bench/before_after.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
#
# Each build directory is a release build with -DNAVAREL_BENCH=ON that has
# the targets navarel and bench_script_parser built; the after build also
# bench_scene_change.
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

scene_change() {
  # Mean over the benchmark's runs of the longest frame of the scene change
  # and of the time to the first scene, in ms, for each number of workers.
  "$1/bench/bench_scene_change" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json, sys
for run in json.load(sys.stdin)["benchmarks"]:
    print(run["name"].split("/")[1], "%.1f" % run["real_time"], "%.1f" % run["boot_to_scene"])'
}

printf '%-28s%14s%14s\n' '' before after
printf '%-28s%14s%14s\n' 'parse (MiB/s)' "$(parse_rate "$before")" "$(parse_rate "$after")"
scene_change "$after" | {
  read -r _ sync_frame sync_boot
  read -r _ one_frame one_boot
  read -r _ two_frame two_boot
  printf '%-28s%14s%14s%14s\n' '' 'no workers' '1 worker' '2 workers'
  printf '%-28s%14s%14s%14s\n' 'scene-change frame (ms)' "$sync_frame" "$one_frame" "$two_frame"
  printf '%-28s%14s%14s%14s\n' 'boot to first scene (ms)' "$sync_boot" "$one_boot" "$two_boot"
}
"$here/window_scene.py" --env 'no workers' NAVAREL_DECODE_THREADS=0 "before=$before/Classes/navarel" \
  "no workers=$after/Classes/navarel" "after=$after/Classes/navarel"

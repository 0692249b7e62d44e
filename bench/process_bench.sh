#!/usr/bin/env bash
# Whole processes side by side: each corpus song rendered SECONDS by our
# spc_render and by libgme's gme_render (both from build/bench), RUNS paired
# runs pinned to one core, the order of the pair alternating so load falls on
# both alike. Prints per song the median ratio (libgme's time over ours) and
# its spread (lowest to highest ratio), then the corpus: total times.
#   bench/process_bench.sh [CORE] [RUNS] [SECONDS]   (after building build/bench and native-release)
set -euo pipefail
core="${1:-12}"; runs="${2:-10}"; seconds="${3:-30}"
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="$root/build/bench"
songs="$(mktemp -d)"
trap 'rm -rf "$songs"' EXIT
"$root/build/native-release/bin/make_spc" --corpus "$songs" >/dev/null
now() { date +%s%N; }
time_one() {  # prints nanoseconds
  local t0; t0=$(now); taskset -c "$core" "$@" >/dev/null; echo $(( $(now) - t0 ))
}
printf '%s\n' "song ours_ms gme_ms" > "$songs/times"
for spc in "$songs"/*.spc; do
  name="$(basename "$spc" .spc)"
  for ((i = 0; i < runs; i++)); do
    if (( i % 2 == 0 )); then
      a=$(time_one "$bench/spc_render" "$spc" "$seconds" /dev/null)
      b=$(time_one "$bench/gme_render" "$spc" "$seconds" /dev/null)
    else
      b=$(time_one "$bench/gme_render" "$spc" "$seconds" /dev/null)
      a=$(time_one "$bench/spc_render" "$spc" "$seconds" /dev/null)
    fi
    echo "$name $a $b" >> "$songs/times"
  done
done
python3 - "$songs/times" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]).read().splitlines()[1:]]
songs = {}
for name, a, b in rows:
    songs.setdefault(name, []).append((int(a), int(b)))
print("| song | ours ms (median) | libgme ms (median) | ratio median | ratio spread |")
print("|---|---|---|---|---|")
tot_a = tot_b = 0
per_run = None
for name, runs in sorted(songs.items()):
    ratios = [b / a for a, b in runs]
    ma = statistics.median(a for a, _ in runs) / 1e6
    mb = statistics.median(b for _, b in runs) / 1e6
    tot_a += ma; tot_b += mb
    print(f"| {name} | {ma:.0f} | {mb:.0f} | {statistics.median(ratios):.2f} | {min(ratios):.2f}-{max(ratios):.2f} |")
# The corpus as one: each run's totals paired.
n = min(len(r) for r in songs.values())
totals = [sum(songs[s][i][1] for s in songs) / sum(songs[s][i][0] for s in songs) for i in range(n)]
print(f"| all (paired run totals) | {tot_a:.0f} | {tot_b:.0f} | {statistics.median(totals):.2f} | {min(totals):.2f}-{max(totals):.2f} |")
PY

#!/usr/bin/env bash
# Runs Tallyclip's benchmarks from a build directory and keeps the figures in
# bench/results.md.  Usage: bash bench/run.sh <build-dir>
set -euo pipefail

build="${1:-build}"
results="$(dirname "$0")/results.md"

{
  echo "# Tallyclip benchmarks"
  echo
  echo "## History store"
  echo
  "$build/bench/store/store_bench"
} | tee "$results"
{ echo; echo "## History window"; echo; "$build/bench/history/history_bench"; } | tee -a "$results"

# Tallyclip and CopyQ side by side (bench/compare): CopyQ is installed here, for benchmarks
# only. The event-loop probe is compiled only into a benchmark build of the app, made next to
# the given build unless that one already is one; the ordinary build gives every other figure.
root="$(cd "$(dirname "$0")/.." && pwd)"
# CopyQ to compare with, strace for the idle-poll check.
bash "$root/scripts/install-deps.sh" copyq strace
probes="$build"
if ! grep -q '^TALLYCLIP_BENCH_PROBES:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  probes="${build%/}-probes"
  cmake -S "$root" -B "$probes" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYCLIP_BENCH_PROBES=ON >/dev/null
  cmake --build "$probes" --target tallyclip >/dev/null
fi
# The report names files by their place in the repository, not on this machine.
{
  echo
  echo "## Tallyclip and CopyQ side by side"
  echo
  "$build/bench/compare/compare_bench" "$build/src/app/tallyclip" "$probes/src/app/tallyclip" "$root/bench/out/compare"
} | sed "s|$root/||g" | tee -a "$results"

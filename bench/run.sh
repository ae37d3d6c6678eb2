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
{ echo; echo "## Add-application sheet"; echo; "$build/bench/sheet/sheet_bench" "$build/src/app/tallyclip_probed"; } | tee -a "$results"

# Tallyclip and CopyQ side by side (bench/compare): CopyQ is installed here, for benchmarks
# only. Stalls are measured on tallyclip_probed, the app with the event-loop probe; the plain
# build gives every other figure.
root="$(cd "$(dirname "$0")/.." && pwd)"
# CopyQ to compare with, strace for the idle-poll check.
bash "$root/scripts/install-deps.sh" test copyq strace
# The report names files by their place in the repository, not on this machine.
{
  echo
  echo "## Tallyclip and CopyQ side by side"
  echo
  "$build/bench/compare/compare_bench" "$build/src/app/tallyclip" "$build/src/app/tallyclip_probed" "$root/bench/out/compare"
} | sed "s|$root/||g" | tee -a "$results"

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

#!/usr/bin/env bash
# Idle memory of Tallyclip beside a bare Qt 6 Widgets window, each alone in its own Xvfb with
# fluxbox, with no other Qt 6 process alive: PSS divides a library's pages among every process
# that maps it, so another Qt 6 process would lower both figures. Prints a Markdown section.
# Usage: bash bench/idle/idle_memory.sh <build-dir>
set -euo pipefail

build="${1:-build}"
tallyclip="$build/src/app/tallyclip"
bare="$build/bench/idle/bare_qt_window"
idle_seconds=15

work="$(mktemp -d)"
xvfb_pid=""
fluxbox_pid=""
finish() {
  # fluxbox may stay deaf to SIGTERM.
  [ -n "$fluxbox_pid" ] && kill -9 "$fluxbox_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
trap "exit 1" INT TERM

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_RUNTIME_DIR="$work/home/runtime"
mkdir -p "$XDG_CONFIG_HOME/tallyclip" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
echo '{"hasSeenWalkthrough": true}' > "$XDG_CONFIG_HOME/tallyclip/settings.json"

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
fluxbox > "$work/fluxbox.log" 2>&1 &
fluxbox_pid=$!
sleep 1

# Processes other than $1 that map a Qt 6 library.
other_qt6() {
  local count=0
  for maps in /proc/[0-9]*/maps; do
    local pid="${maps#/proc/}"; pid="${pid%/maps}"
    [ "$pid" = "$1" ] && continue
    grep -q 'libQt6Core' "$maps" 2>/dev/null && count=$((count + 1))
  done
  echo "$count"
}

# Starts a program, waits until no other Qt 6 process is alive (up to a minute), lets it idle,
# and prints "rss pss uss others" in kB from smaps_rollup.
measure() {
  "$@" > "$work/out.log" 2>&1 &
  local pid=$!
  for _ in $(seq 60); do [ "$(other_qt6 "$pid")" = 0 ] && break; sleep 1; done
  sleep "$idle_seconds"
  local others
  others="$(other_qt6 "$pid")"
  awk -v others="$others" '/^Rss:/ {rss=$2} /^Pss:/ {pss=$2} /^Private_(Clean|Dirty):/ {uss+=$2}
       END {print rss, pss, uss, others}' "/proc/$pid/smaps_rollup"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

read -r t_rss t_pss t_uss t_others < <(measure "$tallyclip")
read -r b_rss b_pss b_uss b_others < <(measure "$bare")
mib() { awk -v kb="$1" 'BEGIN {printf "%.1f", kb / 1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "### Idle memory beside a bare Qt 6 window, no other Qt 6 process alive"
echo
echo "Each program alone in its own Xvfb with fluxbox, measured ${idle_seconds} s after it started, once no other"
echo "process on the machine mapped a Qt 6 library (processes that did at the reading: Tallyclip ${t_others},"
echo "bare window ${b_others}); smaps_rollup of the one process. Tallyclip with an empty history."
echo
echo "| Measure | Tallyclip | Bare Qt 6 window | Tallyclip/bare |"
echo "|---|---:|---:|---:|"
echo "| RSS (MiB) | $(mib "$t_rss") | $(mib "$b_rss") | $(ratio "$t_rss" "$b_rss") |"
echo "| PSS (MiB) | $(mib "$t_pss") | $(mib "$b_pss") | $(ratio "$t_pss" "$b_pss") |"
echo "| USS (MiB) | $(mib "$t_uss") | $(mib "$b_uss") | $(ratio "$t_uss" "$b_uss") |"
echo
# PSS is only comparable when both were read with no other Qt 6 process alive.
if [ "$t_others" = 0 ] && [ "$b_others" = 0 ]; then
  met=$(awk -v a="$t_pss" -v b="$b_pss" 'BEGIN {print (a <= 1.15 * b) ? "met" : "**not met**"}')
else
  met="not judged: other Qt 6 processes were alive"
fi
echo "| Target | Met | Why |"
echo "|---|---|---|"
echo "| Idle PSS at most 1.15× the bare Qt 6 window's | $met | $(mib "$t_pss") vs $(mib "$b_pss") MiB ($(ratio "$t_pss" "$b_pss")×) |"

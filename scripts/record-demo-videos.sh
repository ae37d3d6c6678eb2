#!/usr/bin/env bash
# Records the walkthrough's four demo videos from Tallyclip itself: for each one
# it starts a private X server (Xvfb) with fluxbox, a text window to paste into
# and the real app, plays the feature with xdotool and xclip, and encodes the
# screen with ffmpeg as animated WebP into resources/onboarding/. Run by hand
# after a build; the videos are committed. Nothing touches the desktop it runs from.
#
#   bash scripts/record-demo-videos.sh [build-dir] [video-name...]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
shift || true
app="$build/src/app/tallyclip"
target="$build/tests/e2e/target/tallyclip_e2e_target"
out="$root/resources/onboarding"
width=912
height=512
fps=15

for tool in Xvfb fluxbox xdotool xclip ffmpeg convert display; do
  command -v "$tool" >/dev/null || { echo "needs $tool (bash scripts/install-deps.sh test)"; exit 1; }
done
[ -x "$app" ] && [ -x "$target" ] || { echo "build Tallyclip and its e2e target window first"; exit 1; }

work="$(mktemp -d)"
pids=()
# Ends what a session started, the X server last.
stop_all() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid="${pids[i]}"
    kill "$pid" 2>/dev/null || true
    # fluxbox at times holds SIGTERM back while it shuts down: 2 s each, then SIGKILL.
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# Waits until a file holds a line matching a pattern (at most 10 s).
wait_for_line() {
  for _ in $(seq 100); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "timed out waiting for '$2' in $1"; exit 1
}

key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.4; }
# Copies a text as another application would: xclip owns the clipboard until the next copy
# takes it (or the X server ends).
copy() { printf '%s' "$1" | xclip -selection clipboard & sleep 1.0; }

# A fresh session: X server, window manager, the text window and Tallyclip; the settings start
# from $1 (JSON).
start_session() {
  local home="$work/home"
  rm -rf "$home"
  mkdir -p "$home/.fluxbox" "$home/config/tallyclip" "$home/data" "$home/runtime"
  chmod 700 "$home/runtime"
  printf '%s\n' "$1" > "$home/config/tallyclip/settings.json"
  cat > "$home/.fluxbox/init" <<INIT
session.screen0.toolbar.visible: false
session.screen0.workspaces: 1
session.screen0.focusModel: ClickFocus
session.screen0.focusNewWindows: true
session.keyFile: $home/.fluxbox/keys
session.styleOverlay: $home/.fluxbox/overlay
INIT
  : > "$home/.fluxbox/keys"
  # fluxbox leaves the background alone (no wallpaper tool, no notice window); ours is a gradient.
  echo "background: none" > "$home/.fluxbox/overlay"
  convert -size "${width}x${height}" gradient:'#5b86b5'-'#2d4a6e' "$work/background.png"

  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")" HOME="$home" XDG_CONFIG_HOME="$home/config" \
         XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime"
  fluxbox -rc "$home/.fluxbox/init" >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  display -window root "$work/background.png" || true
  # The text window's letters larger, so they read in the small video frame.
  QT_SCALE_FACTOR=1.4 "$target" "Notes" > /dev/null 2>&1 &
  pids+=($!)
  local window=""
  for _ in $(seq 100); do window="$(xdotool search --name '^Notes$' 2>/dev/null | head -1)" && [ -n "$window" ] && break; sleep 0.1; done
  # The history window opens at the top-left corner; the text window sits beside it.
  xdotool windowsize "$window" 520 400 windowmove "$window" 370 60
  "$app" > "$work/app.log" 2>&1 &
  pids+=($!)
  wait_for_line "$work/app.log" "Starting pasteboard monitoring"
  xdotool windowactivate --sync "$window"
  xdotool mousemove --window "$window" 200 200 click 1
  sleep 0.5
}

# Records the screen into $work/raw.mkv until stop_recording.
start_recording() {
  ffmpeg -loglevel error -y -f x11grab -framerate "$fps" -video_size "${width}x${height}" -i "$DISPLAY" \
    -c:v ffv1 "$work/raw.mkv" &
  recorder=$!
  sleep 0.8
}

stop_recording() {
  sleep 0.8
  kill -INT "$recorder"
  wait "$recorder" || true
}

# Encodes the recording as the named demo: animated WebP, lossy at quality 75 (the text stays
# crisp at the walkthrough's size), unchanged frames merged into longer ones. Stored to play
# once; the walkthrough repeats it.
encode() {
  ffmpeg -loglevel error -y -i "$work/raw.mkv" -an \
    -c:v libwebp_anim -lossless 0 -quality 75 -compression_level 6 -loop 1 "$out/$1.webp"
  echo "$1.webp: $(stat -c %s "$out/$1.webp") bytes"
}

# Super+Shift+C shows and hides the history window.
toggle_history() { key super+shift+c; }

# Copies join the history as they are made; Super+Shift+B then pastes the oldest entry and
# removes it, so the copies come back in their order.
record_SequentialPaste() {
  start_session '{"hasSeenWalkthrough": true}'
  start_recording
  toggle_history
  copy "Dear team,"; copy "the report is attached."; copy "Best regards"
  toggle_history
  for _ in 1 2 3; do key super+shift+b; key Return; done
  stop_recording
}

# Ctrl+Shift+<n> pastes the entry numbered n in the history window.
record_PasteByNumber() {
  start_session '{"hasSeenWalkthrough": true}'
  copy "red"; copy "green"; copy "blue"
  start_recording
  toggle_history
  sleep 1
  toggle_history
  key ctrl+shift+3; type_text " "; key ctrl+shift+1; type_text " "; key ctrl+shift+2
  stop_recording
}

# In append mode every copy joins the newest entry; one paste brings them all.
record_AppendMode() {
  start_session '{"hasSeenWalkthrough": true, "appendMode": true}'
  start_recording
  toggle_history
  copy "first line"; copy "second line"; copy "third line"
  toggle_history
  key ctrl+shift+1
  stop_recording
}

# The actions panel over the history window: Ctrl+K opens it, the arrows pick an action,
# Return runs it (here the newline after each sequential paste turns on).
record_Actions() {
  start_session '{"hasSeenWalkthrough": true}'
  copy "one"; copy "two"; copy "three"
  start_recording
  toggle_history
  key ctrl+k
  key Down
  key Down
  key Return
  key ctrl+k
  sleep 1
  toggle_history
  stop_recording
}

names=("$@")
[ ${#names[@]} -gt 0 ] || names=(SequentialPaste PasteByNumber AppendMode Actions)
for name in "${names[@]}"; do
  "record_$name"
  stop_all
  encode "$name"
done

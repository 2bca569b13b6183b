#!/usr/bin/env bash
# The sample disc, built and run: sets up the machine, builds what the demo needs, makes the
# catalogue database, the photographs and the disc (build/disc), then starts the launcher from
# the disc as CD-ROM drive D:. The launcher installs into a working folder under the demo's
# own temporary folder (build/demo/tmp) and starts the viewer, which finds D:\Yesaria.
#
# With a display (DISPLAY or WAYLAND_DISPLAY) the windows open for you and the script waits
# until you leave the viewer with "Salir". Without one it runs on a virtual display of
# 1024 x 768, walks the screens with the mouse and writes a screenshot of each to build/demo/.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

build=$root/build
disc=$build/disc
demo=$build/demo
timeout=60 # seconds any one step may take before the demo gives up

# Ends the demo with a message; on the virtual display, with a picture of what it showed.
fail() {
  echo "demo: $*" >&2
  if [ -n "${xvfb_pid:-}" ] && import -window root "$demo/failed.png" 2>/dev/null; then
    echo "demo: the display at that moment: $demo/failed.png" >&2
  fi
  exit 1
}

case $root in
  *[\;:]*) fail "the repository's path must hold no ';' or ':' (it goes into YESARIA_DRIVES): $root" ;;
esac

./scripts/setup.sh

# Everything the programs write stays under build/demo, made afresh on each run. A session
# without a runtime folder (a bare console, CI) gets one there, for Qt and the semaphores' lock
# files.
rm -rf "$demo"
mkdir -p "$demo"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$demo/run"
  export XDG_RUNTIME_DIR=$demo/run
fi

echo "== build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The launcher, the disc builder and the sample content (which builds the viewer, the
# catalogue database, the photographs and the documents).
cmake --build "$build" --target extractor mkdisc sample_disc_content

echo "== disc"
"$build/bin/mkdisc" --launcher "$build/bin/extractor" --content "$build/sample/content" \
  --out "$disc" --data "$build/sample/Yesaria" --splash "$build/sample/wait.bmp"

# The launcher's working folder (the temporary folder, as on a CD), the system folder and the
# registry file.
mkdir "$demo/tmp" "$demo/system"
export TMPDIR=$demo/tmp
export YESARIA_SYSTEM_DIR=$demo/system
export YESARIA_REGISTRY=$demo/registry.reg
export YESARIA_DRIVES="C=/;D=$disc:cdrom"
viewer_file=$demo/tmp/YESARIA.UZY
launcher_env=()

launcher_pid=
viewer_pid=
xvfb_pid=

# Ends what the demo started and is still running: the viewer, the launcher, the display.
cleanup() {
  local pid
  for pid in $viewer_pid $launcher_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $viewer_pid $launcher_pid $xvfb_pid; do
    wait_gone "$pid" 10 || kill -KILL "$pid" 2>/dev/null || true
  done
  for pid in $launcher_pid $xvfb_pid; do
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

# True once process $1 has ended, waiting at most $2 seconds.
wait_gone() {
  local pid=$1 deadline=$((SECONDS + $2))
  while [ -e "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# The viewer is started by the launcher from its working folder, so it is found by its program
# file rather than as a child of ours.
find_viewer() {
  local deadline=$((SECONDS + timeout)) exe
  while ((SECONDS < deadline)); do
    for exe in /proc/[0-9]*/exe; do
      if [ "$(readlink "$exe" 2>/dev/null)" = "$viewer_file" ]; then
        viewer_pid=${exe#/proc/}
        viewer_pid=${viewer_pid%/exe}
        return 0
      fi
    done
    sleep 0.2
  done
  fail "the viewer did not start within ${timeout}s (expected $viewer_file)"
}

# Starts the launcher as the disc's autorun would: from the disc's root, which holds wait.bmp.
start_launcher() {
  printf '== launcher: %s as D:\\extractor\n' "$disc/extractor"
  (cd "$disc" && exec env "${launcher_env[@]}" ./extractor) &
  launcher_pid=$!
  wait_gone "$launcher_pid" "$timeout" || fail "the launcher did not end within ${timeout}s"
  local status=0
  wait "$launcher_pid" || status=$?
  launcher_pid=
  ((status == 0)) || fail "the launcher ended with status $status"
  find_viewer
  echo "viewer running: $viewer_file (pid $viewer_pid), data folder D:\\Yesaria = $disc/Yesaria"
}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  start_launcher
  echo "The viewer is open; choose \"Salir\" on its title screen to end the demo."
  while ! wait_gone "$viewer_pid" 3600; do :; done
  viewer_pid=
  echo "demo: the viewer has ended"
  exit 0
fi

# ---- headless: a virtual display, the screens walked with the mouse ------------------------

# The viewer shows prices as on a Spanish desktop ("1.450,00 €").
launcher_env=(LC_NUMERIC=es_ES.UTF-8)

# Xvfb picks a free display number itself and writes it to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$demo/display" >"$demo/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + timeout))
until [ -s "$demo/display" ]; do
  ((SECONDS < deadline)) || fail "Xvfb did not start (see $demo/xvfb.log)"
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start (see $demo/xvfb.log)"
  sleep 0.1
done
DISPLAY=:$(head -n1 "$demo/display")
export DISPLAY
echo "== virtual display $DISPLAY (1024 x 768)"

# The one visible window whose whole title matches the pattern $1, waited for. Patterns stand
# for accented letters with ".+", which matches them whatever locale xdotool runs in.
window() {
  local title=$1 deadline=$((SECONDS + timeout)) id
  while ((SECONDS < deadline)); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended while waiting for \"$title\""
    sleep 0.2
  done
  fail "no window \"$title\" within ${timeout}s"
}

# Waits until no visible window's title matches $1.
window_gone() {
  local title=$1 deadline=$((SECONDS + timeout))
  while xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "the window \"$title\" is still open after ${timeout}s"
    sleep 0.2
  done
}

# A fingerprint of what the display shows.
display_print() {
  { import -window root -depth 8 rgb:- || fail "cannot read the virtual display"; } | md5sum
}

# Waits until the display has stopped changing (the viewer loads documents and photographs
# after a click), at most $timeout seconds.
settle() {
  local deadline=$((SECONDS + timeout)) before after
  before=$(display_print)
  while ((SECONDS < deadline)); do
    sleep 0.5
    after=$(display_print)
    [ "$after" = "$before" ] && return 0
    before=$after
  done
  echo "demo: the display was still changing after ${timeout}s; going on" >&2
}

# Waits until the display differs from fingerprint $1, at most $timeout seconds.
display_changes() {
  local deadline=$((SECONDS + timeout))
  while [ "$(display_print)" = "$1" ]; do
    ((SECONDS < deadline)) || fail "the display did not change within ${timeout}s: $2"
    sleep 0.5
  done
  settle
}

# Clicks at pixel $2,$3 of window $1 (left button; a fourth argument 2 double-clicks). Every
# click of the walk changes the display: waits for that, then for the display to settle.
click() {
  local before
  before=$(display_print)
  xdotool mousemove --window "$1" "$2" "$3" click --repeat "${4:-1}" --delay 120 1
  display_changes "$before" "clicking at $2,$3 of window $1"
}

# Writes the whole display to build/demo/$1.png.
shot() {
  import -window root "$demo/$1.png"
  echo "screenshot: $demo/$1.png"
}

start_launcher

# Title screen: the emblem for five seconds, then the second picture with the menu. The
# menu's entries stand at Left 240 twips (16 pixels) and are 36 pixels high; "Catálogo" at
# Top 80, "Presentación" 144, "Créditos" 208, "Salir" 264.
title=$(window "Orvalia. Brenmoor")
settle
shot 01-intro
display_changes "$(display_print)" "the menu did not appear after the intro"
shot 02-menu

# "Catálogo": the tree with its root open, the introduction in the picture area. The tree
# starts 48 pixels down the screen and its rows are 15 pixels high: the root "Catálogo" in
# the first, centred at 56, the first group "Bustos y cabezas" at 71.
click "$title" 50 98
catalogue=$(window "Cat.+logo")
settle
shot 03-catalogue
# The group opened by a double click; its first piece, Homer's bust (four photographs), then
# "Siguiente" below the frame (Left 8400, Top 7440 twips).
click "$catalogue" 70 71 2
click "$catalogue" 90 86
shot 04-piece
click "$catalogue" 580 505
shot 05-piece-next
click "$catalogue" 40 17 # "Salir"
window_gone "Cat.+logo"

# "Presentación": the first document, then "Página Siguiente".
click "$title" 50 162
presentation=$(window "Presentaci.+n")
settle
shot 06-presentation
click "$presentation" 440 545
shot 07-presentation-next
click "$presentation" 30 17 # "Salir"
window_gone "Presentaci.+n"

# "Créditos", full screen.
click "$title" 50 226
credits=$(window "Cr.+ditos")
settle
shot 08-credits
click "$credits" 24 10 # "Salir"
window_gone "Cr.+ditos"

# "Salir" ends the viewer.
xdotool mousemove --window "$title" 30 282 click 1
wait_gone "$viewer_pid" "$timeout" || fail "the viewer did not end after \"Salir\""
viewer_pid=

echo "demo: done; the screenshots are in $demo:"
ls "$demo"/*.png

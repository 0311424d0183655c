#!/usr/bin/env bash
# Builds a game program (release) and runs it.
#   scripts/run.sh            the synthetic test set on tvtest-game (no ROM set
#                             needed): in a window where there is a display,
#                             else headless with a short report
#   scripts/run.sh ARGS...    tolvek-game with those arguments
# TOLVEK_GAME=tolvekb-game picks the Brazil set's build for the second form.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
TOLVEK_NO_WINDOWS=1 scripts/bootstrap.sh
cmake --preset release >/dev/null

if [ $# -eq 0 ]; then
  cmake --build --preset release --target tvtest-game
  set_zip=build/release/testset/tvtest.zip
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "tvtest-game: the synthetic test set ($set_zip) in a window (Escape opens the menu)"
    exec build/release/port/tvtest-game --rom "$set_zip"
  fi
  frames=600
  echo "tvtest-game: the synthetic test set ($set_zip), $frames frames, headless (no display here)"
  status=0
  build/release/port/tvtest-game --rom "$set_zip" --headless --frames "$frames" --stats || status=$?
  if [ "$status" -eq 0 ]; then
    echo "ran: the set loaded and was checked, and the board ran $frames frames (the line above gives"
    echo "     the speed; the board's own rate is 59.637 frames a second); exit code 0"
  else
    echo "tvtest-game ended with exit code $status"
  fi
  exit "$status"
fi

game=${TOLVEK_GAME:-tolvek-game}
cmake --build --preset release --target "$game"
exec "build/release/port/$game" "$@"

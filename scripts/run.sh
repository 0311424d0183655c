#!/usr/bin/env bash
# Builds the game program (release) and runs it with the arguments given.
# TOLVEK_GAME=tolvekb-game picks the Brazil set's build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
TOLVEK_NO_WINDOWS=1 scripts/bootstrap.sh
game=${TOLVEK_GAME:-tolvek-game}
cmake --preset release >/dev/null
cmake --build --preset release --target "$game"
exec "build/release/port/$game" "$@"

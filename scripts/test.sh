#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the Linux build under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a bounded
# time, and the Windows build with its tests under wine.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/bootstrap.sh || exit 1

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-30}
deps=${TOLVEK_DEPS:-/opt/tolvek-deps}
failed=()

step() { echo "== $*"; }

# Wine: a prefix kept in the cache, a null sound card, one warm server.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$deps/wine-prefix"
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime"
printf '</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n' > "$runtime/asound.conf"
export ALSA_CONFIG_PATH="$runtime/asound.conf"
# A virtual display of our own for the window tests, started before the first
# wine command: a wineserver started without one keeps a desktop that cannot
# make windows.
xvfb_pid=
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$runtime/display" ] && break; sleep 0.1; done
if [ -s "$runtime/display" ]; then
  export DISPLAY=":$(head -n1 "$runtime/display")"
else
  echo "Xvfb did not start; the window tests will fail"; cat "$runtime/xvfb.log"
fi
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

step "configure and build (linux, sanitizers)"
{ cmake --preset ci >/dev/null && cmake --build --preset ci -j "$jobs"; } || failed+=("linux build")

step "configure and build (windows)"
{ cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs"; } || failed+=("windows build")

# A Windows program must import nothing but the system's own DLLs.
step "check the Windows executables' imports"
system_dlls='^(ADVAPI32|GDI32|IMM32|KERNEL32|msvcrt|ole32|OLEAUT32|SETUPAPI|SHELL32|USER32|VERSION|WINMM|comctl32|comdlg32|gdiplus|uxtheme|dwmapi|bcrypt|WS2_32|CRYPT32)\.dll$'
for exe in $(find build/windows -name '*.exe' -not -path '*/CMakeFiles/*'); do
  bad=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | grep -viE "$system_dlls" || true)
  if [ -n "$bad" ]; then echo "$exe imports: $bad"; failed+=("imports of $(basename "$exe")"); fi
done

step "configure and build (fuzz targets)"
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs"; then
  for fuzzer in build/fuzz/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    step "fuzz $name for ${fuzz_seconds}s"
    "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" >"build/fuzz/$name.log" 2>&1 \
      || { tail -n 40 "build/fuzz/$name.log"; failed+=("$name"); }
  done
else
  failed+=("fuzz build")
fi

step "tests (linux)"
ctest --preset ci -j "$jobs" || failed+=("linux tests")

step "tests (windows, under wine)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot -i >/dev/null 2>&1; wineserver -w
fi
wineserver -p >/dev/null 2>&1; wine cmd /c exit 0 >/dev/null 2>&1
ctest --preset windows -j "$jobs" || failed+=("windows tests")

# One run, two platforms: the same options give byte-identical hash logs and
# saved states from the Linux build and the Windows build under wine.
step "one run on both platforms (synthetic set)"
cross=$(mktemp -d)
run_args=(--headless --frames 400 --auto 9 --features run_ahead=1)
build/ci/port/tvtest-game "${run_args[@]}" --rom build/ci/testset/tvtest \
    --hash-log "$cross/linux.log" --state-save "300:$cross/linux.bin" \
  && wine build/windows/port/tvtest-game.exe "${run_args[@]}" --rom build/windows/testset/tvtest \
    --hash-log "$cross/windows.log" --state-save "300:$cross/windows.bin" \
  && cmp "$cross/linux.log" "$cross/windows.log" && cmp "$cross/linux.bin" "$cross/windows.bin" \
  || failed+=("linux and windows runs differ")
rm -rf "$cross"

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test legs passed"

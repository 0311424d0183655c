#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the Linux build under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a bounded
# time, and the Windows build with its tests under wine. At the end, each
# step's time, and the slowest compiles and tests of this run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-30}
deps=${TOLVEK_DEPS:-/opt/tolvek-deps}
failed=()

# Each step's wall time, for the table at the end.
# Each step's compiles go to a ccache statistics log of its own, so the table
# says how many of them the cache could not answer.
step_names=()
step_seconds=()
step_name=
step_start=0
compile_logs=$(mktemp -d)
end_step() {
  if [ -n "$step_name" ]; then
    step_names+=("$step_name")
    step_seconds+=($((SECONDS - step_start)))
  fi
  step_name=
}
step() {
  end_step
  echo "== $*"
  step_name=$*
  step_start=$SECONDS
  export CCACHE_STATSLOG=$compile_logs/${#step_names[@]}
}
clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
compiles() {  # step index: "(N compiles, M cache misses)" when the step compiled
  local log=$compile_logs/$1
  [ -s "$log" ] || return 0
  printf '(%d compiles, %d cache misses)' "$(grep -c '^#' "$log")" "$(grep -c '^cache_miss$' "$log")"
}
print_times() {
  end_step
  echo "== time of each step (wall clock, JOBS=$jobs)"
  local i
  for i in "${!step_names[@]}"; do
    printf '  %8s  %s %s\n' "$(clock "${step_seconds[$i]}")" "${step_names[$i]}" "$(compiles "$i")"
  done
  printf '  %8s  %s\n' "$(clock "$SECONDS")" "whole run"
  [ -s "$notes" ] && cat "$notes"
}
# The slowest compiles and links of a build (from ninja's log, this run's lines only).
notes=$(mktemp)
ninja_lines() { [ -f "$1/.ninja_log" ] && wc -l <"$1/.ninja_log" || echo 1; }
slowest_targets() {  # build folder, line count before the build
  [ -f "$1/.ninja_log" ] || return 0
  echo "== slowest build steps of $1 (seconds)" >>"$notes"
  tail -n +"$(($2 + 1))" "$1/.ninja_log" | awk -F'\t' 'NF >= 4 && $1 ~ /^[0-9]+$/ { printf "  %8.1f  %s\n", ($2 - $1) / 1000, $4 }' \
    | sort -rn | head -n 8 >>"$notes"
}
# The slowest tests of a ctest run, from its own report.
slowest_tests() {  # label, ctest output
  echo "== slowest tests ($1, seconds)" >>"$notes"
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$2" \
    | sort -rn | head -n 8 | awk '{ printf "  %8.1f  %s\n", $1, $2 }' >>"$notes"
}

step "bootstrap"
scripts/bootstrap.sh || exit 1

# Wine: a copy of the prefix kept in the cache, a null sound card, one warm
# server, and no crash debugger: a program that crashes ends at once with a
# failing code, where winedbg would start and hold the test's output open for
# minutes. The copy is this run's own, and so is its server: anyone else's
# `wineserver -k` on the cached prefix would end this run's programs without a
# word, and this run's own at the end would end theirs.
runtime=$(mktemp -d)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" WINEPREFIX="$runtime/wine-prefix"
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
  rm -rf "$runtime" "$notes" "$compile_logs"
}
trap cleanup EXIT

step "configure and build (linux, sanitizers)"
before=$(ninja_lines build/ci)
{ cmake --preset ci >/dev/null && cmake --build --preset ci -j "$jobs"; } || failed+=("linux build")
slowest_targets build/ci "$before"

# The translator the Linux build made runs the Windows build's translations
# too: a cross build left to itself builds one more for this machine.
step "configure and build (windows)"
before=$(ninja_lines build/windows)
host_pellast=
cmake --build --preset ci --target pellast -j "$jobs" >/dev/null 2>&1 && host_pellast=$root/build/ci/tools/pellast/pellast
{ cmake --preset windows -DTOLVEK_HOST_PELLAST="$host_pellast" >/dev/null && cmake --build --preset windows -j "$jobs"; } \
  || failed+=("windows build")
slowest_targets build/windows "$before"

# A Windows program must import nothing but the system's own DLLs.
step "check the Windows executables' imports"
system_dlls='^(ADVAPI32|GDI32|IMM32|KERNEL32|msvcrt|ole32|OLEAUT32|SETUPAPI|SHELL32|USER32|VERSION|WINMM|comctl32|comdlg32|gdiplus|uxtheme|dwmapi|bcrypt|WS2_32|CRYPT32)\.dll$'
for exe in $(find build/windows -name '*.exe' -not -path '*/CMakeFiles/*'); do
  bad=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | grep -viE "$system_dlls" || true)
  if [ -n "$bad" ]; then echo "$exe imports: $bad"; failed+=("imports of $(basename "$exe")"); fi
done

# Each fuzz target starts from the seeds and dictionary the linux build made
# (fuzz/seeds) and keeps what it finds in build/fuzz/corpus.
step "configure and build (fuzz targets)"
before=$(ninja_lines build/fuzz)
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs"; then
  slowest_targets build/fuzz "$before"
  echo "== fuzz targets: runs, runs a second, covered edges (${fuzz_seconds}s each, seeded)" >>"$notes"
  # Each target is one process on one core: JOBS of them at a time, each for
  # its whole time.
  fuzzers=()
  for fuzzer in build/fuzz/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] && [ -f "$fuzzer" ] && fuzzers+=("$fuzzer")
  done
  step "fuzz ${#fuzzers[@]} targets for ${fuzz_seconds}s each, $jobs at a time"
  fuzz_report() {  # name, exit status
    local log=build/fuzz/$1.log
    [ "$2" = 0 ] || { tail -n 40 "$log"; failed+=("$1"); }
    printf '  %-16s %10s %8s %6s\n' "$1" "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")" \
      "$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")" "$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -c6-)" \
      | tee -a "$notes"
  }
  for ((first = 0; first < ${#fuzzers[@]}; first += jobs)); do
    batch=("${fuzzers[@]:first:jobs}")
    pids=()
    for fuzzer in "${batch[@]}"; do
      name=$(basename "$fuzzer")
      corpus=build/fuzz/corpus/$name
      seeds=build/ci/fuzz_seeds/$name
      mkdir -p "$corpus"
      "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=1 -dict="$seeds.dict" "$corpus" "$seeds" \
        >"build/fuzz/$name.log" 2>&1 &
      pids+=($!)
    done
    for i in "${!batch[@]}"; do
      status=0
      wait "${pids[$i]}" || status=$?
      fuzz_report "$(basename "${batch[$i]}")" "$status"
    done
  done

  # The code the zip targets exist for: a short run from the seeds alone must
  # reach the inflater and the stated-size check, and the set loader's decipher.
  step "fuzz coverage of the zip reader and the set loader"
  reaches() {  # target, then the functions its seeded run must cover
    local name=$1 log=build/fuzz/$1.coverage.log function
    shift
    build/fuzz/fuzz/"$name" -runs=500 -seed=1 -print_coverage=1 -dict="build/ci/fuzz_seeds/$name.dict" \
      "build/ci/fuzz_seeds/$name" >"$log" 2>&1
    for function in "$@"; do
      grep -q "^COVERED_FUNC: .* $function(" "$log" \
        || { echo "$name's seeded run never reached $function"; failed+=("$name coverage"); }
    done
  }
  reaches fuzz_zip "quillmar::(anonymous namespace)::Inflate" CheckStatedSize
  reaches fuzz_romset "quillmar::(anonymous namespace)::Decipher" "quillmar::(anonymous namespace)::LoadGraphics"
else
  failed+=("fuzz build")
fi

step "tests (linux)"
ctest --preset ci -j "$jobs" | tee build/ci/ctest.log; [ "${PIPESTATUS[0]}" = 0 ] || failed+=("linux tests")
slowest_tests linux build/ci/ctest.log

# Each benchmark once, briefly, under the sanitizers: a benchmark that stops
# or reads out of bounds fails here rather than when someone measures.
step "benchmarks (one short pass each)"
for bench in build/ci/bench/bench_*; do
  [ -x "$bench" ] && [ -f "$bench" ] || continue
  name=$(basename "$bench")
  case $name in *.*) continue ;; esac  # the programs they run (.elf, .bin)
  # The same leak suppressions as the tests: SDL's D-Bus library is not ours.
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" "$bench" --benchmark_min_time=0.001 >"build/ci/$name.log" 2>&1 \
    || { tail -n 40 "build/ci/$name.log"; failed+=("$name"); }
done

step "tests (windows, under wine)"
if [ ! -f "$deps/wine-prefix/system.reg" ]; then
  WINEPREFIX="$deps/wine-prefix" wine wineboot -i >/dev/null 2>&1; WINEPREFIX="$deps/wine-prefix" wineserver -w
fi
cp -a "$deps/wine-prefix" "$WINEPREFIX" || failed+=("copy of the wine prefix")
wineserver -p >/dev/null 2>&1; wine cmd /c exit 0 >/dev/null 2>&1
ctest --preset windows -j "$jobs" | tee build/windows/ctest.log; [ "${PIPESTATUS[0]}" = 0 ] || failed+=("windows tests")
slowest_tests windows build/windows/ctest.log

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

print_times
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test legs passed"

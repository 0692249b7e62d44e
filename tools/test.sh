#!/usr/bin/env bash
# Builds and runs every test tier:
#   1. native unit tests with AddressSanitizer and UndefinedBehaviorSanitizer,
#      and again in the optimised native-release build (every preset must build)
#   2. the same suites plus the Windows adapter tests, both mingw builds, under Wine
#   3. end-to-end: the real lirko.exe under Wine and Xvfb, and the installer
#      and the portable ZIP (tools/package.sh) installed, played and removed
# Prints a summary per tier and a closing "N passed, N failed" line; exits
# non-zero when any tier fails or runs no test.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/install-deps.sh test || exit 1
. tools/wine-env.sh

logs="$root/build/test-logs"
rm -rf "$logs"; mkdir -p "$logs"
jobs=$(nproc)
total_pass=0; total_fail=0; tiers_failed=0
declare -a summary

# Runs one gtest binary (under wine when $2 is "wine") and keeps its output in
# the logs folder; count_suite then adds its counts to the tier's.
tier_pass=0; tier_fail=0
run_suite() {
  local name=$1 runner=$2 exe=$3 limit=$4; shift 4
  local log="$logs/$name.log" rc began=$SECONDS
  if [ "$runner" = wine ]; then
    timeout "$limit" wine "$exe" "$@" >"$log" 2>&1; rc=$?
  else
    timeout "$limit" "$exe" "$@" >"$log" 2>&1; rc=$?
  fi
  echo "$rc $((SECONDS - began))" >"$log.rc"
  [ -n "${LIRKO_SUITE_DEFERRED:-}" ] || count_suite "$name"
}

count_suite() {
  local name=$1 log="$logs/$1.log" rc took
  read -r rc took <"$log.rc" || { rc=1; took=0; }
  local ran passed failed
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log" | tail -1)
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -1)
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below.*/\1/p' "$log" | tail -1)
  ran=${ran:-0}; passed=${passed:-0}; failed=${failed:-0}
  if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then
    failed=1  # crashed, hung or failed outside a test
    echo "  $name: exit code $rc (see $log)"
    tail -20 "$log" | sed 's/^/    /'
  elif [ "$failed" -ne 0 ]; then
    echo "  $name: $failed failed (see $log)"
    grep '^\[  FAILED  \]' "$log" | sed 's/^/    /' | head -40
  fi
  [ "$ran" -eq 0 ] && [ "$failed" -eq 0 ] && { echo "  $name ran no test"; failed=1; }
  echo "  $name: $passed passed, $failed failed ($took s)"
  tier_pass=$((tier_pass + passed)); tier_fail=$((tier_fail + failed))
}

end_tier() {
  local label=$1
  summary+=("$label: $tier_pass passed, $tier_fail failed")
  total_pass=$((total_pass + tier_pass)); total_fail=$((total_fail + tier_fail))
  if [ "$tier_fail" -ne 0 ] || [ "$tier_pass" -eq 0 ]; then tiers_failed=$((tiers_failed + 1)); fi
  tier_pass=0; tier_fail=0
}

build() {
  local preset=$1 began=$SECONDS; shift
  if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs" "$@"; } >"$logs/build-$preset.log" 2>&1; then
    echo "  build $preset failed:"; grep -E 'error|Error' "$logs/build-$preset.log" | head -30 | sed 's/^/    /'
    return 1
  fi
  echo "  build $preset: $((SECONDS - began)) s"
}

echo "== tier 1: native unit tests (ASan, UBSan; and -O3)"
if build native; then
  # The comparisons with libgme render 30 s per song: too slow under the
  # sanitizers, so only the release build runs them.
  run_suite native-unit native build/native/bin/lirko_unit_tests 600 --gtest_filter='-Songs/DspOracle.*'
  # Thirty seconds of every song are rendered in the optimised build only.
  run_suite native-emu native build/native/bin/lirko_emu_tests 600 --gtest_filter='-SongsTest.EachSongPlaysThirtySecondsAndWritesTheChip'
else tier_fail=$((tier_fail + 1)); fi
if build native-release; then
  run_suite native-release-unit native build/native-release/bin/lirko_unit_tests 600
  # Our sound emulation against Debian's libgme, song by song.
  run_suite native-release-oracle native build/native-release/bin/lirko_emu_oracle_tests 600
  run_suite native-release-emu native build/native-release/bin/lirko_emu_tests 600
else tier_fail=$((tier_fail + 1)); fi
end_tier "tier 1 native"

built=()
for preset in win32 win64; do
  if build "$preset"; then built+=("$preset"); else echo "  (tier 2 and 3 counted as failed for $preset)"; tier_fail=$((tier_fail + 1)); fi
done
build_failures=$tier_fail

# The packages a user downloads, from these same builds, checked for their
# files (tools/package_check.sh); tried under Wine beside the other tiers.
packaged=(); package_failed=0
if [ ${#built[@]} -gt 0 ]; then
  if tools/package.sh "${built[@]}" >"$logs/package.log" 2>&1; then
    packaged=("${built[@]}")
    grep -E ' bytes |^package.sh:' "$logs/package.log" | sed 's/^/  /'
  else
    package_failed=1
    echo "  package.sh failed (see $logs/package.log):"; tail -20 "$logs/package.log" | sed 's/^/    /'
  fi
fi

# Tiers 2 and 3 of each build run in a Wine of their own (prefix, X server,
# sound server), the builds side by side: their tests mostly wait on windows,
# timers and players, so two of them share even two cores well. The
# thousand-cycle handle check of the primary build starts a player a thousand
# times and waits on little else: it runs beside them in a third Wine; the
# other build repeats it on fewer cycles.
wine_tiers() {
  local preset=$1 filter cycles=50
  unset LIRKO_XVFB_PID LIRKO_TEMP_PREFIX
  wine_env_start
  export LIRKO_SUITE_DEFERRED=1
  run_suite "$preset-unit" wine "build/$preset/bin/lirko_unit_tests.exe" 600
  run_suite "$preset-emu" wine "build/$preset/bin/lirko_emu_tests.exe" 600
  filter='*'; [ "$preset" = win32 ] && filter='-PlayerControlWin.ThousandStartsAndStopsLeakNoHandle'
  LIRKO_CONTROL_CYCLES=$cycles LIRKO_SCREENSHOTS="$logs/screens-$preset" run_suite "$preset-win" wine "build/$preset/bin/lirko_win_tests.exe" 1500 \
    --gtest_filter="$filter"
  LIRKO_SCREENSHOTS="$logs/screens-$preset" run_suite "$preset-win-utf8" wine "build/$preset/bin/lirko_win_utf8_tests.exe" 300
  # The main window's longer runs (countdown, transport, watcher) repeat the
  # same logic on the other build: the primary one runs them.
  filter='*'; [ "$preset" = win32 ] || filter='-MainWindowE2E.Playlist*:MainWindowE2E.NextPrevious*:MainWindowE2E.Watcher*'
  LIRKO_SCREENSHOTS="$logs/screens-$preset" run_suite "$preset-e2e" wine "build/$preset/bin/lirko_e2e_tests.exe" 1200 \
    --gtest_filter="$filter"
  # Every window again at 144 and 192 dpi: the prefix's LogPixels holds from
  # the next process on, one process per scale, on one build: the one whose
  # end-to-end suite is the shorter, so the two Wines end together.
  if [ "$preset" = "$dpi_preset" ]; then
    local dpi
    for dpi in $dpi_scales; do
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
      LIRKO_EXPECT_DPI=$dpi LIRKO_SCREENSHOTS="$logs/screens-$preset" run_suite "$preset-dpi$dpi" wine \
        "build/$preset/bin/lirko_win_tests.exe" 300 --gtest_filter='DpiWindows.*'
    done
  fi
  wine_env_stop
}
dpi_scales="144 192"
dpi_preset=win64

handle_check() {
  unset LIRKO_XVFB_PID LIRKO_TEMP_PREFIX
  wine_env_start
  LIRKO_SUITE_DEFERRED=1 LIRKO_CONTROL_CYCLES=1000 run_suite win32-win-handles wine build/win32/bin/lirko_win_tests.exe 1500 \
    --gtest_filter='PlayerControlWin.ThousandStartsAndStopsLeakNoHandle'
  wine_env_stop
}

# Each package's install, play, upgrade and removal needs a prefix of its own:
# one Wine after the other, beside the builds' tiers.
package_tiers() {
  local preset
  for preset in "${packaged[@]}"; do
    LIRKO_SUITE_DEFERRED=1 LIRKO_SCREENSHOTS="$logs/screens-$preset" run_suite "$preset-package" native tools/package_e2e.sh 600 "$preset"
  done
}

echo "== tiers 2 and 3 under Wine, one Wine per build, side by side"
wine_began=$SECONDS
jobs_running=()
for preset in "${built[@]}"; do
  wine_tiers "$preset" >"$logs/wine-$preset.out" 2>&1 &
  jobs_running+=($!)
done
handles=""
case " ${built[*]} " in *" win32 "*) handles=win32; handle_check >"$logs/wine-handles.out" 2>&1 & jobs_running+=($!) ;; esac
if [ ${#packaged[@]} -gt 0 ]; then package_tiers >"$logs/wine-package.out" 2>&1 & jobs_running+=($!); fi
for job in "${jobs_running[@]}"; do wait "$job"; done
echo "  under Wine: $((SECONDS - wine_began)) s"

echo "== tier 2: unit and adapter tests under Wine"
tier_fail=$build_failures
for preset in "${built[@]}"; do
  for suite in unit emu win win-utf8; do count_suite "$preset-$suite"; done
  [ "$preset" = "$dpi_preset" ] && for dpi in $dpi_scales; do count_suite "$preset-dpi$dpi"; done
done
[ -n "$handles" ] && count_suite "$handles-win-handles"
end_tier "tier 2 wine"

echo "== tier 3: end-to-end under Wine and Xvfb"
tier_fail=$build_failures
for preset in "${built[@]}"; do count_suite "$preset-e2e"; done
for preset in "${packaged[@]}"; do count_suite "$preset-package"; done
tier_fail=$((tier_fail + package_failed))
end_tier "tier 3 e2e"
for bmp in "$logs"/screens-*/*.bmp; do
  [ -e "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" 2>/dev/null && rm -f "$bmp"
done
ls "$logs"/screens-*/*.png >/dev/null 2>&1 && echo "screenshots kept in $logs/screens-*"

echo "== summary"
for line in "${summary[@]}"; do echo "$line"; done
echo "whole run: $SECONDS s"
echo "$total_pass passed, $total_fail failed"
[ "$tiers_failed" -eq 0 ]

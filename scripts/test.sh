#!/usr/bin/env bash
# Installs what is needed, builds Mirvale with its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-test/ (or $MIRVALE_TEST_BUILD_DIR) and runs every test in
# parallel with $MIRVALE_JOBS jobs (default: one per core; $MIRVALE_TEST_JOBS, when set, for the
# offscreen tests alone: the window tests mostly wait for frames and timers, so more of them than
# cores can run side by side). The plain build of scripts/run.sh lives in its own folder, so the
# two never rebuild each other.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRVALE_TEST_BUILD_DIR:-$root/build-test}"
jobs="${MIRVALE_JOBS:-$(nproc)}"
test_jobs="${MIRVALE_TEST_JOBS:-$jobs}"

mkdir -p "$build"
# The wall time of each phase is printed at the end, also when one fails (scripts/phases.sh).
source "$root/scripts/phases.sh"
export MIRVALE_PHASE_LOG="$build/phase-times.log"
: >"$MIRVALE_PHASE_LOG"

# Every compilation of this run is logged, so the hit rate printed at the end is this run's own,
# not the shared cache's since its last reset.
export CCACHE_STATSLOG="$build/ccache-stats.log"
: >"$CCACHE_STATSLOG"
print_cache_stats() {
  echo "== compiler cache, this run =="
  # Debian's ccache crashes on an empty log: a run whose build was already up to date.
  if [ -s "$CCACHE_STATSLOG" ]; then
    ccache --show-log-stats || true
  else
    echo "nothing compiled"
  fi
}
services_started=
finish() {
  local status=$?
  [ -z "$services_started" ] || bash "$root/scripts/services.sh" stop "$build"
  print_cache_stats
  phase_report "$status"
}
trap finish EXIT

phase_begin "install"
bash "$root/scripts/install-deps.sh"

phase_begin "configure and build"
MIRVALE_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DMIRVALE_BUILD_TESTS=ON -DMIRVALE_SANITIZE=ON

phase_begin "services"
bash "$root/scripts/services.sh" start "$build"
services_started=1
phase_end 0

# Any sanitizer report ends the test that hit it with a failure. Leaks are looked for too: on the
# offscreen platform Qt and QML free what they hold at exit, so a leak report points at our code.
# The QML engine's JIT needs no setting: its generated code is simply not instrumented.
# strict_string_checks stays off: it takes a legal strndup() over an unterminated X reply in
# libxkbcommon for an overflow.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Under the virtual X server the program reaches the session bus (the screen-saver inhibition),
# and libdbus keeps its buffers until the process ends: the suppression file names that library
# alone.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
# The web engine's sandbox cannot start as root in a container. Only the tests turn it off; the
# program itself never does.
export QTWEBENGINE_DISABLE_SANDBOX=1

cd "$build"
# Most tests run on the offscreen platform; tests labelled "pixel" render through Mesa on a
# virtual X server, which xvfb-run provides. A GL context on a loaded machine can fail to come up
# once, so a failing pixel test gets one more run; every other test must pass the first time.
# --no-tests=error: a run that finds no test fails instead of passing silently.
# All tests share one private session bus. Without one, libdbus in every test process launches a
# bus of its own through the X server, and those launches race each other on a busy machine.
status=0
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  source "$2/scripts/phases.sh"
  status=0
  phase_begin "offscreen tests"
  rc=0
  ctest --output-on-failure --no-tests=error --parallel "$1" --timeout 600 -LE pixel || rc=$?
  phase_end $rc
  [ $rc = 0 ] || status=1
  # Mesa unloads its driver before the leak check runs, so the allocations of the driver (and
  # those of libdbus, which the X platform opens) can be neither told apart from ours nor
  # suppressed by library name: no leak check for pixel tests (their code paths run
  # leak-checked in the offscreen tests).
  # They share one X server and drive their windows with the mouse: one at a time, so that no
  # window takes the input meant for another.
  phase_begin "pixel tests"
  rc=0
  ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --output-on-failure --no-tests=error --parallel 1 --timeout 600 -L pixel \
        --repeat until-pass:2 || rc=$?
  phase_end $rc
  [ $rc = 0 ] || status=1
  exit $status' _ "$test_jobs" "$root" || status=1

# The libFuzzer targets, each for a bounded time on its seed corpus (scripts/fuzz.sh).
bash "$root/scripts/fuzz.sh" || status=1
exit $status

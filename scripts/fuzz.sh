#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers into build-fuzz/ (or
# $MIRVALE_FUZZ_BUILD_DIR) and runs each for a bounded time on a copy of its seed corpus, in
# parallel. Exits non-zero when a target finds a crash, a leak, a hang or runs out of memory;
# the input is kept under <build dir>/tests/fuzz/<target>/findings/.
# $MIRVALE_JOBS caps the build jobs, $MIRVALE_FUZZ_SECONDS the seconds per target (default 30).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRVALE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${MIRVALE_JOBS:-$(nproc)}"

# As in build.sh: the compiler cache hits across clones.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

# Under the test command each step's wall time joins its phase table (scripts/phases.sh).
source "$root/scripts/phases.sh"
trap 'phase_end $?' EXIT

phase_begin "fuzz build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DMIRVALE_BUILD_FUZZ=ON \
      -DMIRVALE_FUZZ_SECONDS="${MIRVALE_FUZZ_SECONDS:-30}" "$@"
cmake --build "$build" --parallel "$jobs"

phase_begin "fuzz run"
cd "$build"
# The targets run side by side; each is single-threaded. Each runs for its seconds whatever the
# number of cores: on fewer cores than targets the run takes longer instead of fuzzing less.
rc=0
ctest --output-on-failure --no-tests=error --parallel "$(nproc)" -L fuzz || rc=$?
# A finding's own lines and its input, last, where a report that keeps only the end of the
# output still shows them: the input replays it with the target even after the machine is gone.
if [ "$rc" != 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
  echo "== fuzz findings =="
  sed -n 's/^[0-9]*:fuzz_//p' Testing/Temporary/LastTestsFailed.log | while read -r target; do
    echo "-- $target"
    grep -E -m 12 'broken:|ERROR:|SUMMARY:|deadly signal|ALARM|out-of-memory|leak' \
      "tests/fuzz/$target/last-run.log" || true
    input=$(ls -t "tests/fuzz/$target/findings"/* 2>/dev/null | head -n 1 || true)
    [ -z "$input" ] || echo "input $(basename "$input"), base64: $(head -c 3000 "$input" | base64 -w0)"
  done
fi
exit "$rc"

#!/usr/bin/env bash
# Installs what is needed, builds Mirvale with its tests and runs every test in parallel.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRVALE_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DMIRVALE_BUILD_TESTS=ON
bash "$root/scripts/services.sh" start
trap 'bash "$root/scripts/services.sh" stop' EXIT

cd "$build"
# Most tests run on the offscreen platform; tests labelled "pixel" render through Mesa on a
# virtual X server, which xvfb-run provides. A GL context on a loaded machine can fail to come up
# once, so a failing pixel test gets one more run; every other test must pass the first time.
# --no-tests=error: a run that finds no test fails instead of passing silently.
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  status=0
  ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600 -LE pixel || status=1
  ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600 -L pixel \
        --repeat until-pass:2 || status=1
  exit $status'
bash "$root/scripts/fuzz.sh"

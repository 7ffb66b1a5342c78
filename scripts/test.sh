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
# virtual X server, which xvfb-run provides for the whole run.
# --no-tests=error: a run that finds no test fails instead of passing silently.
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600

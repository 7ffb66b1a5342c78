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
# --no-tests=error: a run that finds no test fails instead of passing silently.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600

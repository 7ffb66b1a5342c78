#!/usr/bin/env bash
# Installs what is needed, builds Mirvale plain (no sanitizers, no tests) into build-run/ (or
# $MIRVALE_RUN_BUILD_DIR) and starts it (under xvfb-run when there is no display). The
# sanitizer build of scripts/test.sh lives in its own folder, so the two never rebuild each other.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRVALE_RUN_BUILD_DIR:-$root/build-run}"

bash "$root/scripts/install-deps.sh"
MIRVALE_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DMIRVALE_BUILD_TESTS=OFF -DMIRVALE_SANITIZE=OFF

app="$build/app/src/main/mirvale"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
else
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
fi

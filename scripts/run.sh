#!/usr/bin/env bash
# Installs what is needed, builds Mirvale and starts it (under xvfb-run when there is no display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRVALE_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

app="$build/app/src/main/mirvale"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
else
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
fi

#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Mirvale needs.
# Idempotent: packages already present are left alone. Run as root on Debian 12.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git mold
  # Qt 6 libraries and tools
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools
  qt6-declarative-dev qt6-declarative-private-dev qt6-declarative-dev-tools
  qt6-shadertools-dev qt6-svg-dev qt6-websockets-dev
  # positioning for the analytics location (the plugins bring the geoclue backend)
  qt6-positioning-dev libqt6positioning6-plugins
  libgl-dev libvulkan-dev libxkbcommon-dev
  # QML modules loaded at run time
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtquick
  qml6-module-qtquick-window qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-shapes qml6-module-qttest
  qt6-qpa-plugins
  # archives (our own zip/gzip class)
  libzip-dev zlib1g-dev
  # benchmarks
  libbenchmark-dev
  # system clipboard tests (another program owning the clipboard); opening folders and links
  xclip
  xdg-utils
  # image helpers: JPEG decoded shrunk while reading (libjpeg-turbo)
  libjpeg62-turbo-dev
  # running the window without a display
  xvfb xauth
  # rendering tests: OpenGL through Mesa on the virtual X server
  libgl1-mesa-dri
  # fuzz targets: clang with the libFuzzer and sanitizer run-times, llvm-symbolizer for traces
  clang libclang-rt-14-dev llvm-14
  # export and sharing: QR codes, the on-screen keyboard, the calculator kept above the board,
  # mail through the desktop's client; PDF and QR readers and the calculator for the tests
  libqrencode-dev qml6-module-qtquick-virtualkeyboard qt6-virtualkeyboard-plugin
  qml6-module-qt-labs-folderlistmodel
  galculator xdotool wmctrl poppler-utils zbar-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

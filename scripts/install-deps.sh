#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Mirvale needs.
# Idempotent: packages already present are left alone. Run as root on Debian 12.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git mold lld-15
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
  # archives (our own zip/gzip class; libdeflate for its fast CRC-32); unzip checks the archives
  # we write in the tests
  libzip-dev zlib1g-dev libdeflate-dev unzip
  # benchmarks; xournalpp only for the benchmark that opens the same strokes in another
  # whiteboard program (nothing else runs it)
  libbenchmark-dev xournalpp
  # system clipboard tests (another program owning the clipboard); opening folders and links
  xclip
  xdg-utils
  # image helpers: JPEG decoded shrunk while reading (libjpeg-turbo)
  libjpeg62-turbo-dev
  # running the window without a display; a compositor for the transparent screen capture and
  # the floating tool, and a window manager that keeps the floating tool on top
  xvfb xauth xcompmgr openbox
  # rendering tests: OpenGL through Mesa on the virtual X server
  libgl1-mesa-dri
  # every locale, so that number texts are tested under a comma-decimal desktop
  locales-all
  # fuzz targets: clang with the libFuzzer and sanitizer run-times, llvm-symbolizer for traces
  clang libclang-rt-14-dev llvm-14
  # export and sharing: QR codes, the on-screen keyboard, the calculator kept above the board,
  # mail through the desktop's client; PDF and QR readers and the calculator for the tests
  libqrencode-dev qml6-module-qtquick-virtualkeyboard qt6-virtualkeyboard-plugin
  qml6-module-qt-labs-folderlistmodel
  galculator xdotool wmctrl poppler-utils zbar-tools
  # the shell: Lottie animations, graphical effects, platform dialogs, the web engine, the
  # secret store for the stream key (with its D-Bus session for tests)
  qml6-module-qt-labs-lottieqt qml6-module-qt5compat-graphicaleffects
  qml6-module-qt-labs-platform qml6-module-qtquick-dialogs
  qt6-webengine-dev qml6-module-qtwebengine qml6-module-qtwebchannel
  qtkeychain-qt6-dev dbus-x11 dbus-daemon
  # Google sign-in: OAuth 2.0 with a loopback reply server
  qt6-networkauth-dev
  # media items: Qt Multimedia with the GStreamer elements it plays through, a sound server
  # for tests, ffmpeg for making test clips
  qt6-multimedia-dev qml6-module-qtmultimedia
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav pulseaudio ffmpeg
  # 3D models drawn through Qt 3D in a Qt Quick scene
  qt6-3d-dev qt6-3d-defaultgeometryloader-plugin qml6-module-qtquick-scene3d
  qml6-module-qt3d-core qml6-module-qt3d-render qml6-module-qt3d-input qml6-module-qt3d-extras
  qml6-module-qt3d-logic qml6-module-qt3d-animation
  # 3D model files read by assimp; its command writes the 3D library's FBX files at build time
  libassimp-dev assimp-utils
  # read-aloud of texts: the QML text-to-speech module with a self-contained voice, and the
  # desktop's speech service with the espeak-ng voices of many languages
  qml6-module-qttexttospeech qt6-speech-flite-plugin qt6-speech-dev
  qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng
  # the spinner wheel's slice and result texts
  fonts-roboto
  # MQTT over WebSocket: the broker the tests and benchmark talk to (started by services.sh with
  # a test CA made by openssl), its command-line clients, and the MQTT library of the test-side
  # shadow service
  mosquitto mosquitto-clients openssl python3-paho-mqtt
  # the screen recorder's streams go to an RTMP server of the tests' own (started by services.sh)
  nginx libnginx-mod-rtmp
  # Office and PDF import: the office suite turns documents into PDF (the desktop packages: the
  # -nogui variants conflict with a desktop's office suite, which apt would remove; Draw reads
  # Visio and Publisher files); pdfinfo and pdftoppm of poppler-utils (above) measure and draw
  # the pages, poppler-data and the Noto CJK fonts draw Chinese, Japanese and Korean text that
  # a PDF does not embed; qpdf and reportlab make encrypted and CJK PDFs for the tests; qrencode
  # checks the QR codes of the share tests
  libreoffice-writer libreoffice-calc libreoffice-impress libreoffice-draw qrencode
  poppler-data fonts-noto-cjk qpdf python3-reportlab
  # the layering check of the test command (tests/layering)
  python3
  # handwriting to text: Chinese and Japanese characters through zinnia and the tegaki models
  libzinnia-dev tegaki-zinnia-japanese tegaki-zinnia-simplified-chinese
  # text recognition in images: the OCR library with its English and script-detection data
  # (further languages are the packages tesseract-ocr-<code>); the command for its benchmark;
  # the font its tests and benchmark draw their text pictures in
  libtesseract-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-osd fonts-dejavu-core
  # image tools: OpenCV's dnn module runs the ONNX networks; the ONNX library writes the tests'
  # tiny networks
  libopencv-dnn-dev python3-onnx
)

# The line icon set of the buttons comes from the npm registry (below). A machine that already
# has Node.js with its own npm (for example from NodeSource, whose nodejs conflicts with
# Debian's npm) keeps it; otherwise Debian's npm is installed.
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The Tabler line icons (MIT), pinned, in a folder of their own that the build reads
# (MIRVALE_ICON_SET_DIR): the build draws the buttons it uses from them.
ICON_SET_VERSION=3.57.0
ICON_SET_PREFIX=/opt/mirvale/tabler-icons-${ICON_SET_VERSION}
if [ ! -f "${ICON_SET_PREFIX}/node_modules/@tabler/icons/icons/outline/copy.svg" ]; then
  mkdir -p "${ICON_SET_PREFIX}"
  npm install --no-audit --no-fund --prefix "${ICON_SET_PREFIX}" "@tabler/icons@${ICON_SET_VERSION}"
fi

#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the application need.
# Idempotent: returns at once when everything is present. With --fuzz, installs only
# what the fuzzing script needs instead.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 5 libraries and tools
  qtbase5-dev qtbase5-dev-tools qtbase5-private-dev qtdeclarative5-dev qtdeclarative5-dev-tools
  qtquickcontrols2-5-dev qttools5-dev qttools5-dev-tools qtwebengine5-dev libqt5webchannel5-dev
  libqt5websockets5-dev qtmultimedia5-dev libqt5svg5-dev libqt5sql5-sqlite libqt5xmlpatterns5-dev
  qt5-image-formats-plugins libqt5opengl5-dev
  # the MIME database that tells pictures from documents when a file opens
  shared-mime-info
  # QML modules
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts qml-module-qtquick-controls
  qml-module-qtquick-controls2 qml-module-qtquick-templates2 qml-module-qtquick-dialogs
  qml-module-qtquick-shapes qml-module-qtgraphicaleffects qml-module-qtmultimedia qml-module-qtwebview
  qml-module-qtwebengine qml-module-qtwebchannel qml-module-qt-labs-folderlistmodel
  qml-module-qt-labs-platform qml-module-qt-labs-settings qml-module-qtqml-models2 qml-module-qtquick-privatewidgets
  qml-module-qttest
  # image, document and media libraries
  liblcms2-dev libkf5kdcraw-dev libgif-dev libqrcodegencpp-dev libkf5archive-dev qtkeychain-qt5-dev libfontconfig-dev
  libpoppler-qt5-dev poppler-utils ghostscript libgs-common libavcodec-dev libavformat-dev libavutil-dev
  libssl-dev libswscale-dev libswresample-dev libjpeg62-turbo-dev libpng-dev libtiff-dev libasound2-dev libgmic-dev
  libcpp-httplib-dev libbenchmark-dev lld zlib1g-dev libqt5multimedia5-plugins gstreamer1.0-plugins-good
  # the other writer and reader of layered documents (fixtures, interoperability checks, benchmark)
  imagemagick
  # headless runs and the local AI service
  xvfb xauth libgl1-mesa-dri python3 fonts-dejavu-core fonts-wqy-microhei
  # the stand-in generation step of the local AI service's tests
  python3-numpy python3-pil
  # a person's input in the end-to-end runs (XTest) and the window manager they run under
  libxtst-dev openbox
  # reads the QR codes the tests paint back to their text
  zbar-tools
  # the sound server recorded presentations capture from (a private one in the tests)
  libpulse-dev pulseaudio pulseaudio-utils
  # icons of the user interface (image://icon/)
  breeze-icon-theme
)

# Only tools/fuzz.sh asks for these (--fuzz): clang and libFuzzer's runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES=("${FUZZ_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

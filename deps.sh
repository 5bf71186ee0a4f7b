#!/usr/bin/env bash
# Installs the Debian packages Zelkora needs to build, test and run, if missing.
# Sourced by run.sh and test.sh.
ZKL_PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqscintilla2-qt6-dev
  libsqlite3-dev libjpeg62-turbo-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  tidy php-cli perl poppler-utils libjs-jquery
  libppi-perl nodejs node-acorn node-parse5 desktop-file-utils
  texlive-latex-base texlive-latex-recommended texlive-lang-cyrillic
  xvfb xauth openbox xdotool wmctrl x11-utils strace x11-xkb-utils breeze-icon-theme libqt6svg6 fonts-liberation fonts-dejavu-core
  qt6-translations-l10n libxml2-utils libxcb1-dev imagemagick
)

zkl_install_deps() {
  local missing=()
  for p in "${ZKL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
}

zkl_build() {
  local dir="${ZKL_BUILD_DIR:-build}"
  # ZKL_BUILD_BENCH=OFF leaves the benchmarks out (CI does).
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZKL_BUILD_BENCH="${ZKL_BUILD_BENCH:-ON}"
  # Sources are globbed: a header added since the last build is not in moc's
  # dependency file, so make every target's moc step look again (moc itself
  # only reruns for what changed).
  find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build "$dir" -j"$(nproc)"
}

#!/usr/bin/env bash
# Installs what is missing, builds Zelkora (Release) and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
zkl_install_deps
zkl_build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${ZKL_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" "$@"

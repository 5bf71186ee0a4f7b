#!/usr/bin/env bash
# Installs what is missing, builds Zelkora (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source ./deps.sh
zkl_install_deps
zkl_build
exec "./${ZKL_BUILD_DIR:-build}/zelkora" "$@"

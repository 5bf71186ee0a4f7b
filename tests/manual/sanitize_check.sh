#!/usr/bin/env bash
# Builds Zelkora with AddressSanitizer and UBSan (-DZKL_SANITIZE=ON), runs the
# whole test suite under them, then walks every menu command of the real
# program with two real documents open and types random keys into it
# (sanitize_walk.py), listing every sanitizer report with its stack.
#
# usage: tests/manual/sanitize_check.sh [--libraries] [--no-suite] [--no-walk] [walk options]
#   --libraries: only the libraries below app/ and their tests
#     (-DZKL_LIBRARIES_ONLY=ON, in build-asan-libs), no walk
#   walk options go to sanitize_walk.py: --display N (default 18), --seed N,
#   --keys-seconds S (default 180), --only REGEX (only the menu commands whose
#   path it matches)
# The compiler is cmake's choice (GCC); CXX=clang++ for clang. The build goes
# to build-asan (ZKL_SANITIZE_BUILD_DIR to change it); ZKL_JOBS limits the
# parallel jobs of the build and the suite (default: every core).
# Exit status: 0 when the suite passed and the walk found nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
source ./deps.sh
# What the walk needs besides the build: a display, a window manager, keys
# and clicks, and the accessibility bus that says where the menus are.
ZKL_PACKAGES+=(xvfb openbox xdotool dbus at-spi2-core python3-pyatspi)
zkl_install_deps

suite=1
walk=1
libraries=OFF
walk_args=()
for a in "$@"; do
  case "$a" in
    --libraries) libraries=ON; walk=0 ;;
    --no-suite) suite=0 ;;
    --no-walk) walk=0 ;;
    *) walk_args+=("$a") ;;
  esac
done

default_dir=build-asan
[ "$libraries" = ON ] && default_dir=build-asan-libs
dir="${ZKL_SANITIZE_BUILD_DIR:-$default_dir}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZKL_SANITIZE=ON \
  -DZKL_LIBRARIES_ONLY="$libraries" -DZKL_BUILD_BENCH=OFF "${launcher[@]}"
find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
jobs="${ZKL_JOBS:-$(nproc)}"
cmake --build "$dir" -j"$jobs"

status=0
if [ "$suite" = 1 ]; then
  echo "== the test suite under the sanitizers"
  # Each finding ends its test program with the report on its output.
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j"$jobs" || status=1
fi
if [ "$walk" = 1 ]; then
  echo "== every menu command of the program, then random keys"
  /usr/bin/python3 tests/manual/sanitize_walk.py "$dir/zelkora" "${walk_args[@]}" || status=1
fi
exit "$status"

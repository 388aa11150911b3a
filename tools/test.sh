#!/usr/bin/env bash
# Builds everything once under AddressSanitizer and UndefinedBehaviorSanitizer
# (optimised, with debug information) into build/sanitize and runs every test.
# Fails on any failed test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)

# A locale with a decimal comma, private to the tests, so that number reading
# and writing is shown not to depend on the host's locale.
mkdir -p build/locale
if [ ! -d build/locale/de_DE.UTF-8 ]; then
  localedef -i de_DE -f UTF-8 build/locale/de_DE.UTF-8 >/dev/null 2>&1 || true
fi
export LOCPATH="$PWD/build/locale"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGK_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

#!/usr/bin/env bash
# Release build of Spx, Kernite, Convertia, their tests and benchmarks into build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"

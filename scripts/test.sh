#!/usr/bin/env bash
# The test command: installs what is missing, then configures, builds and runs every test
# under each preset given (default: the release build, the address/undefined sanitizers, the
# thread sanitizer over the threaded code, and a short run of every fuzz target).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
presets=("$@")
((${#presets[@]})) || presets=(default asan tsan fuzz)
jobs=$(nproc)
for preset in "${presets[@]}"; do
  echo "=== preset $preset ==="
  cmake --preset "$preset" >/dev/null
  if [ "$preset" = fuzz ]; then
    cmake --build --preset fuzz --target fuzz_all -j "$jobs"
    ctest --preset fuzz -R '^fuzz_' -j "$jobs"
  elif [ "$preset" = tsan ]; then
    # Only the programs of threaded code are built here (CMake target threaded_tests); CTest
    # runs the tests of the programs that exist.
    cmake --build --preset tsan --target threaded_tests -j "$jobs"
    ctest --preset tsan -j "$jobs" -E '_NOT_BUILT$'
  else
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
  fi
done

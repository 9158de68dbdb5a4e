#!/usr/bin/env bash
# The run command: installs what is missing, builds, and runs a device with Sonvane on it
# (in a window where a display exists, headless elsewhere). Arguments go to `handheld run`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/handheld/cli/handheld run "$@"

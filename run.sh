#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds velorim (optimised, the program alone) and starts it on this
# terminal; installs only what building it needs (cmake, ninja-build, g++).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps build
cmake --preset program >/dev/null
cmake --build --preset program --target velorim >/dev/null
exec build/program/program/velorim "$@"

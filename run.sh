#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds velorim (release) and starts it on this terminal.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake --preset release >/dev/null
cmake --build --preset release --target velorim >/dev/null
exec build/release/weekday/velorim "$@"

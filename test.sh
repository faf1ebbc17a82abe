#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds velorim and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps test
cmake --workflow --preset test

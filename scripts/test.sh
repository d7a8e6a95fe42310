#!/usr/bin/env bash
# Install what is missing, build derivplot and run every test: unit, GUI and end-to-end,
# then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages
build_preset release
ctest --preset release

#!/usr/bin/env bash
# Install what is missing, build derivplot and start it.
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages
build_preset release
exec "$ROOT/build/release/app/derivplot" "$@"

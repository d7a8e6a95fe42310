#!/usr/bin/env bash
# Install what is missing, build derivplot and run every test: unit, GUI and end-to-end,
# then the program under valgrind, the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time. About 22 minutes on two
# cores from a clean tree; any failure stops it with a non-zero status.
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_packages
build_preset release
cd "$ROOT"
# Formatting: clang-format's findings only, not the long command line that found them.
if ! format=$(cmake --build --preset release --target format-check 2>&1); then
  grep -A2 'error:' <<<"$format"
  exit 1
fi
ctest --preset release

# The program under valgrind memcheck: an export without a display, and the window in Xvfb.
bash tests/valgrind/run.sh build/release/app/derivplot

# Unit, GUI and end-to-end tests again, built with ASan + UBSan (the first report fails the
# test); LSan and UBSan suppressions for third-party libraries are in tests/sanitizers/.
build_preset asan
ctest --preset asan

# The fuzz targets (clang, libFuzzer), each for a bounded time from its seed corpus in fuzz/corpus/;
# a finding fails here and leaves its input in build/fuzz/fuzz/runs/<target>/artifacts/.
build_preset fuzz
ctest --preset fuzz

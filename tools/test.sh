#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite through ctest.
# --sanitize: the same suite built with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, in a build folder of its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  export BRENVIK_PRESET=sanitize
  export BRENVIK_BUILD_DIR="${BRENVIK_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
fi
build="${BRENVIK_BUILD_DIR:-$root/build}"
bash "$root/tools/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j2 "$@"

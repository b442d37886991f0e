#!/usr/bin/env bash
# Installs what is needed, builds, and starts Brenvik. Arguments go to brenvik-cli.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVIK_BUILD_DIR:-$root/build}"
bash "$root/tools/setup.sh"
exec "$build/src/cli/brenvik-cli" "$@"

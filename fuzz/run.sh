#!/usr/bin/env bash
# Builds the fuzzers with clang (AddressSanitizer, UBSan) and runs each for SECONDS (default 600),
# all at once.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVIK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-600}"
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >&2
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRENVIK_BUILD_FUZZERS=ON -DBRENVIK_BUILD_APP=OFF -DBRENVIK_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >&2
names=(scanner langpack pack_reader pack_encoding classfile jar mod_metadata exchange_paratranzjson
  exchange_csv exchange_xliff exchange_po)
cmake --build "$build" --target "${names[@]/%/_fuzzer}" >&2
for name in "${names[@]}"; do
  corpus="$build/corpus-$name"
  mkdir -p "$corpus"
  "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    "$corpus" "$root/fuzz/corpus/$name" 2>&1 | tail -n 12 &
done
wait

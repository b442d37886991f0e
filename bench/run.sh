#!/usr/bin/env bash
# Builds in Release, makes the benchmark data, and checks every speed and memory target against its peer.
#
# usage: bash bench/run.sh [--quick]
#   --quick    fewer hyperfine runs and shorter Google Benchmark runs (for trying the script)
# environment: BRENVIK_BENCH_DATA (data folder, default /tmp/brenvik-bench),
#              BRENVIK_RELEASE_DIR (build folder, default <repo>/build-release), JOBS (default 2)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BRENVIK_RELEASE_DIR:-$repo/build-release}
data=${BRENVIK_BENCH_DATA:-/tmp/brenvik-bench}
jobs=${JOBS:-2}
runs=10
min_time=1
if [[ ${1:-} == --quick ]]; then
  runs=3
  min_time=0.2
fi
export BRENVIK_BENCH_DATA=$data

missing=()
for tool in cmake ninja python3 hyperfine; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -x /usr/bin/time ]] || missing+=(time)
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (apt-get install hyperfine time cmake ninja-build python3)" >&2
  exit 1
fi

echo "== build (Release, $build)"
(cd "$repo" && cmake --preset benchmarks -B "$build" ${BRENVIK_CMAKE_ARGS:-}) >/dev/null
cmake --build "$build" -j "$jobs" --target brenvik-cli brenvik_bench_scanner brenvik_bench_compare \
  brenvik_bench_utf8 brenvik_bench_checks brenvik_bench_player_text brenvik_bench_pack_window
cli=$build/src/cli/brenvik-cli

echo "== data ($data)"
python3 "$repo/bench/make_data.py" --out "$data"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
# One line per target: name, measured ratio, limit, and whether the ratio must stay at or below
# the limit ("max") or reach it ("min").
verdicts=$results/verdicts.tsv
: >"$verdicts"

verdict() { # name ratio limit max|min detail
  printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" >>"$verdicts"
}

echo "== in-process benchmarks"
"$build/bench/brenvik_bench_scanner" --benchmark_min_time="$min_time" \
  --benchmark_out="$results/scanner.json" --benchmark_out_format=json
"$build/bench/brenvik_bench_compare" --benchmark_min_time="$min_time"
"$build/bench/brenvik_bench_utf8" --benchmark_min_time="$min_time"
"$build/bench/brenvik_bench_checks" --benchmark_min_time="$min_time"
"$build/bench/brenvik_bench_player_text" --benchmark_min_time="$min_time"

python3 - "$results/scanner.json" >>"$verdicts" <<'EOF'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
t = {name: runs[name]["real_time"]
     for name in ("BM_MemchrFloor", "BM_ScanBytes", "BM_ScanCuts", "BM_ReferenceScan")}
print(f"ScanBytes vs memchr floor (time ratio)\t{t['BM_ScanBytes'] / t['BM_MemchrFloor']:.2f}\t2.5\tmax\t"
      f"{t['BM_ScanBytes']:.1f} ms vs {t['BM_MemchrFloor']:.1f} ms")
print(f"scanner's cuts vs memchr floor (time ratio)\t{t['BM_ScanCuts'] / t['BM_MemchrFloor']:.2f}\t2.5\t"
      f"max\t{t['BM_ScanCuts']:.1f} ms vs {t['BM_MemchrFloor']:.1f} ms")
print(f"ScanBytes vs literal hex-text + PCRE2 JIT (speed-up)\t"
      f"{t['BM_ReferenceScan'] / t['BM_ScanBytes']:.2f}\t6\tmin\t"
      f"{t['BM_ReferenceScan']:.1f} ms vs {t['BM_ScanBytes']:.1f} ms")
EOF

# Our command against its peer, warm cache. The machine's speed drifts over seconds (other work on the same
# host), which a run of all of ours followed by all of the peer's would read as a difference:
# the two are timed in alternating rounds of three, and the medians of all runs compared.
compare() { # name limit our-command peer-command
  local name=$1 limit=$2 ours=$3 peer=$4 round jsons=()
  echo "== $name"
  hyperfine -N -i --warmup 2 --runs 3 "$ours" "$peer" >/dev/null
  for round in $(seq $(((runs + 2) / 3))); do
    jsons+=("$results/$RANDOM-$round.json")
    hyperfine -N -i --runs 3 --export-json "${jsons[-1]}" "$ours" "$peer" >/dev/null
  done
  python3 - "$name" "$limit" "${jsons[@]}" >>"$verdicts" <<'EOF'
import json, statistics, sys
name, limit, files = sys.argv[1], sys.argv[2], sys.argv[3:]
times = [[], []]
for f in files:
    for i, r in enumerate(json.load(open(f))["results"]):
        times[i] += r["times"]
ours, peer = (statistics.median(t) for t in times)
line = (f"{name}\t{ours / peer:.2f}\t{limit}\tmax\t{ours * 1000:.0f} ms vs {peer * 1000:.0f} ms"
        f" (medians of {len(times[0])} runs each)")
print(line.replace("\t", " | "), file=sys.stderr)
print(line)
EOF
}

compare "brenvik-cli diff vs diff -rq" 0.8 "$cli diff $data/build1 $data/build2" \
  "diff -rq $data/build1 $data/build2"
compare "brenvik-cli extract vs diff -rq" 1.2 "$cli extract $data/build1 $data/build2" \
  "diff -rq $data/build1 $data/build2"
# A pack of the pair, and a new version of build1 with reworded, replaced and renamed classes.
check=$data/check
if [[ ! -f $check/expect.json ]]; then
  mkdir -p "$check"
  "$cli" pack "$data/build1" "$data/build2" "$check/pack.ini" --overwrite 2>/dev/null
  python3 "$repo/bench/pack_versions.py" new "$check/pack.ini" "$data/build1" "$check/new" \
    "$check/expect.json.part" --each 30
  mv "$check/expect.json.part" "$check/expect.json"
fi
echo "pack for the check rows: $(grep -vc '^\[' "$check/pack.ini") entries"
compare "brenvik-cli check vs extract" 0.9 "$cli check $check/pack.ini $check/new" \
  "$cli extract $data/build1 $data/build2"
# The same pack and build with one more class file, whose 1,000 entries are all gone and have
# their likely new wordings among the class file's 4,000 texts: the near-wording search must
# keep the check within the same limit.
reworded=$data/reworded
gone=$data/check-gone
rm -rf "$gone"
mkdir -p "$gone"
"$cli" pack "$reworded/en" "$reworded/zh" "$gone/reworded.ini" 2>/dev/null
cp -r "$check/new" "$gone/new"
cp "$reworded/new/Reworded.class" "$gone/new/"
cat "$check/pack.ini" "$gone/reworded.ini" >"$gone/pack.ini"
echo "pack for the near-wording rows: $(grep -vc '^\[' "$gone/reworded.ini") entries of Reworded.class"
compare "brenvik-cli check with 1,000 entries gone from one class vs extract" 1.2 \
  "$cli check $gone/pack.ini $gone/new" "$cli extract $data/build1 $data/build2"
echo "== brenvik-cli check of the reworded class alone vs extract of its pair (for the record, no limit)"
hyperfine -N --warmup 2 --runs "$runs" \
  "$cli check $gone/reworded.ini $reworded/new" "$cli extract $reworded/en $reworded/zh"
# The pack window opening the same pack against the same build, offscreen, until its entries
# table shows the checked entries (the new texts are listed after them).
compare "brenvik-pack opening vs brenvik-cli check" 1.5 \
  "$build/bench/brenvik_bench_pack_window $check/pack.ini $check/new" \
  "$cli check $check/pack.ini $check/new"
echo "== brenvik-pack opening until the new texts are listed too (for the record, no limit)"
hyperfine -N --warmup 2 --runs "$runs" \
  "$build/bench/brenvik_bench_pack_window $check/pack.ini $check/new --new-texts"
compare "brenvik-cli carry vs extract" 0.9 \
  "$cli carry $check/pack.ini $check/new $check/carried.ini --overwrite" \
  "$cli extract $data/build1 $data/build2"
compare "brenvik-cli todo vs extract" 0.9 "$cli todo $check/pack.ini $check/new" \
  "$cli extract $data/build1 $data/build2"
# A modpack of 300 generated jars, a pack per mod, against the same classes and entries as one
# build and one pack.
python3 "$repo/bench/make_modpack.py" --cli "$cli"
modpack=$data/modpack
compare "brenvik-cli modpack (300 jars) vs check of the same classes as one build" 1.2 \
  "$cli modpack $modpack/packs $modpack/mods $modpack/out --overwrite" \
  "$cli check $modpack/all.ini $modpack/all.jar"
compare "brenvik-cli diff on jars / on their folders" 1.5 \
  "$cli diff $data/jars/b1.jar $data/jars/b2.jar" "$cli diff $data/jars/u1 $data/jars/u2"
compare "brenvik-cli list on a jar / on its unpacked folder" 1.5 \
  "$cli list $data/jars/b1.jar" "$cli list $data/jars/u1"
compare "brenvik-cli list on a 200,000-entry jar / on its unpacked folder" 1.5 \
  "$cli list $data/many/m1.jar" "$cli list $data/many/u1"
compare "brenvik-cli diff on 200,000-entry jars / on their unpacked folders" 1.5 \
  "$cli diff $data/many/m1.jar $data/many/m2.jar" "$cli diff $data/many/u1 $data/many/u2"
compare "brenvik-cli list vs find" 1 "$cli list $data/wide" "find $data/wide -name *.class"
compare "brenvik-cli list vs find, 400 folders of 250 inner-class names" 1 "$cli list $data/flat" \
  "find $data/flat -name *.class"
compare "brenvik-cli scan vs wc -l" 4 "$cli scan $data/scan.class" "wc -l $data/scan.class"

# Mean wall time of one command against a limit in seconds; further arguments go to hyperfine.
seconds() { # name limit command [hyperfine options...]
  local name=$1 limit=$2 command=$3 json=$results/$RANDOM.json
  shift 3
  echo "== $name"
  hyperfine -N --warmup 2 --runs "$runs" "$@" --export-json "$json" "$command"
  python3 - "$json" "$name" "$limit" >>"$verdicts" <<'EOF'
import json, sys
mean = json.load(open(sys.argv[1]))["results"][0]["mean"]
print(f"{sys.argv[2]} (seconds)\t{mean:.3f}\t{sys.argv[3]}\tmax\t{mean * 1000:.0f} ms")
EOF
}

python3 "$repo/bench/make_pack.py" --out "$data/pack50k.ini"
for ext in json csv xlf po; do
  seconds "brenvik-cli export of 50,000 entries to .$ext" 0.5 \
    "$cli export --overwrite $data/pack50k.ini $data/pack50k.$ext"
  seconds "brenvik-cli import of 50,000 entries from .$ext" 0.5 \
    "$cli import --overwrite $data/pack50k.$ext $data/pack50k-back-$ext.ini"
  cmp "$data/pack50k.ini" "$data/pack50k-back-$ext.ini" # the round trip holds at this size too
done
# The pack's translations break many of its originals' specifiers and codes: lint exits with 4.
seconds "brenvik-cli lint of 50,000 entries" 0.2 "$cli lint $data/pack50k.ini" --ignore-failure

echo "== peak memory of brenvik-cli extract on the big pair"
/usr/bin/time -v -o "$results/time.txt" "$cli" extract "$data/big1" "$data/big2" >/dev/null
python3 - "$results/time.txt" "$data/big1/Big.class" "$data/big2/Big.class" >>"$verdicts" <<'EOF'
import os, re, sys
text = open(sys.argv[1]).read()
peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) * 1024
pair = os.path.getsize(sys.argv[2]) + os.path.getsize(sys.argv[3])
limit = 1.5 * pair + 64 * 2**20
mib = 2**20
print(f"brenvik-cli extract peak memory / (1.5 x pair + 64 MiB)\t{peak / limit:.2f}\t1\tmax\t"
      f"{peak / mib:.0f} MiB peak, pair {pair / mib:.0f} MiB, limit {limit / mib:.0f} MiB")
EOF

# Peak memory of reading a large pack: lint and check of 3,000,000 entries (222 MB) against a
# build of one class file, each at most 3 x the pack + 64 MiB.
[[ -f $data/pack3m.ini ]] || python3 "$repo/bench/make_pack.py" --out "$data/pack3m.ini" \
  --entries 3000000
mkdir -p "$data/one-class"
cp "$(find "$data/build1" -name '*.class' | sort | head -n 1)" "$data/one-class/"
for command in lint check; do
  echo "== peak memory of brenvik-cli $command of a 3,000,000-entry pack"
  operands=("$data/pack3m.ini")
  [[ $command == check ]] && operands+=("$data/one-class")
  /usr/bin/time -v -o "$results/time.txt" "$cli" "$command" "${operands[@]}" >/dev/null 2>&1 || true
  python3 - "$results/time.txt" "$data/pack3m.ini" "$command" >>"$verdicts" <<'EOF'
import os, re, sys
text = open(sys.argv[1]).read()
peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) * 1024
pack = os.path.getsize(sys.argv[2])
limit = 3 * pack + 64 * 2**20
mib = 2**20
print(f"brenvik-cli {sys.argv[3]} peak memory of a 3,000,000-entry pack / (3 x pack + 64 MiB)\t"
      f"{peak / limit:.2f}\t1\tmax\t{peak / mib:.0f} MiB peak, pack {pack / mib:.0f} MiB, "
      f"limit {limit / mib:.0f} MiB")
EOF
done

# Peak memory of a command on jars against the same on their unpacked folders: at most twice
# the folders' peak and 16 MiB.
peak() { # KiB of the peak resident set of a command
  # time writes a line of its own before the figure when the command exits with a status (check
  # and modpack do when entries are gone).
  /usr/bin/time -f %M -o "$results/peak.txt" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$results/peak.txt"
}
compare_memory() { # name jar-command... -- folder-command...
  local name=$1 ours=() peer=()
  shift
  while [[ $1 != -- ]]; do ours+=("$1"); shift; done
  shift
  peer=("$@")
  echo "== $name"
  local mine theirs
  mine=$(peak "${ours[@]}")
  theirs=$(peak "${peer[@]}")
  python3 - "$name" "$mine" "$theirs" >>"$verdicts" <<'EOF'
import sys
name, mine, theirs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
limit = 2 * theirs + 16 * 1024
print(f"{name}\t{mine / limit:.2f}\t1\tmax\t{mine / 1024:.0f} MiB against {theirs / 1024:.0f} MiB, "
      f"limit {limit / 1024:.0f} MiB")
EOF
}
compare_memory "brenvik-cli list peak memory on a jar / (2 x on its folder + 16 MiB)" \
  "$cli" list "$data/jars/b1.jar" -- "$cli" list "$data/jars/u1"
compare_memory "brenvik-cli diff peak memory on jars / (2 x on their folders + 16 MiB)" \
  "$cli" diff "$data/jars/b1.jar" "$data/jars/b2.jar" -- "$cli" diff "$data/jars/u1" "$data/jars/u2"
compare_memory "brenvik-cli list peak memory on a 200,000-entry jar / (2 x on its folder + 16 MiB)" \
  "$cli" list "$data/many/m1.jar" -- "$cli" list "$data/many/u1"
compare_memory "brenvik-cli diff peak memory on 200,000-entry jars / (2 x on their folders + 16 MiB)" \
  "$cli" diff "$data/many/m1.jar" "$data/many/m2.jar" -- "$cli" diff "$data/many/u1" "$data/many/u2"

# The modpack holds at most twice its heaviest mod in flight: its peak follows the largest mods,
# not the modpack.
largest=$(ls -S "$modpack/mods" | sed -n 1p) # head could end ls with SIGPIPE, failing the script
largest_pack=$modpack/packs/${largest%%-*}.ini
echo "== brenvik-cli modpack peak memory / (2 x check of its largest mod + 16 MiB)"
mine=$(peak "$cli" modpack "$modpack/packs" "$modpack/mods" "$modpack/out" --overwrite)
theirs=$(peak "$cli" check "$largest_pack" "$modpack/mods/$largest")
whole=$(peak "$cli" check "$modpack/all.ini" "$modpack/all.jar")
python3 - "$mine" "$theirs" "$whole" >>"$verdicts" <<'EOF'
import sys
mine, largest, whole = (int(a) for a in sys.argv[1:])
limit = 2 * largest + 16 * 1024
print(f"brenvik-cli modpack peak memory / (2 x check of its largest mod + 16 MiB)\t"
      f"{mine / limit:.2f}\t1\tmax\t{mine / 1024:.0f} MiB against {largest / 1024:.0f} MiB, "
      f"limit {limit / 1024:.0f} MiB (check of all its classes as one build: {whole / 1024:.0f} MiB)")
EOF

echo
echo "== results ($(date -u +%Y-%m-%d), $(nproc) cores)"
python3 - "$verdicts" <<'EOF'
import sys
print("| target | ratio | limit | verdict | measured |")
print("|---|---|---|---|---|")
for line in open(sys.argv[1]):
    name, ratio, limit, kind, detail = line.rstrip("\n").split("\t")
    ok = float(ratio) <= float(limit) if kind == "max" else float(ratio) >= float(limit)
    bound = "at most" if kind == "max" else "at least"
    print(f"| {name} | {ratio} | {bound} {limit} | {'PASS' if ok else 'MISS'} | {detail} |")
EOF

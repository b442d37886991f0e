#!/usr/bin/env bash
# brenvik-cli on bad input: names that are not UTF-8, random and degenerate bytes, very deep paths.
set -u
cli="${BRENVIK_CLI:?path of brenvik-cli}"
work="$(mktemp -d)"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"

# A JSON string and a text-row object, byte for byte (LC_ALL=C): no raw control characters.
str=$'"([^"\\\\\x01-\x1f]|\\\\["\\\\/bfnrt]|\\\\u[0-9a-fA-F]{4})*"'
json_string="^$str\$"
text_row="^\\{\"number\":\"[0-9]+\",\"class\":$str,\"one\":$str,\"two\":$str\\}\$"

# sane NAME STDERR PATTERN -- command...: exit 0 within a minute, stderr exactly STDERR ("*"
# accepts any), every stdout line matching PATTERN, and stdout well-formed UTF-8 whatever bytes
# went in.
sane() {
  local name="$1" err="$2" pattern="$3"
  shift 4
  timeout 60 "$@" >"$work/out" 2>"$work/stderr"
  local status=$?
  if [[ "$status" != 0 ]]; then
    bad "$name: status $status (stderr: $(head -c 500 "$work/stderr"))"
  elif [[ "$err" != "*" && "$(cat "$work/stderr")" != "$err" ]]; then
    bad "$name: stderr $(head -c 500 "$work/stderr")"
  elif ! iconv -f UTF-8 -t UTF-8 "$work/out" >/dev/null 2>&1; then
    bad "$name: stdout is not well-formed UTF-8"
  elif LC_ALL=C grep -Evq "$pattern" "$work/out"; then
    bad "$name: malformed line: $(LC_ALL=C grep -Ev "$pattern" "$work/out" | head -1 | head -c 300)"
  else
    ok
  fi
}

signature() { printf '\xca\xfe\xba\xbe\x00\x00\x00\x34'; }

# random_bytes SEED COUNT: the same bytes for the same seed. Never CA, so that a signature
# appears only where a fixture puts one.
random_bytes() {
  LC_ALL=C awk -v seed="$1" -v n="$2" 'BEGIN { srand(seed)
    for (i = 0; i < n; i++) { b = int(rand() * 256); if (b == 202) b = 0; printf "%c", b } }'
}

# entry_soup SEED COUNT: COUNT string entries 01 00 L of random L, each followed by anywhere
# from none to 2L random bytes, so that cuts run into the next entry and off the end. No L is
# AA, so that swapping AA for AB changes texts but not where the cuts fall.
entry_soup() {
  LC_ALL=C awk -v seed="$1" -v n="$2" 'BEGIN { srand(seed)
    for (i = 0; i < n; i++) {
      len = int(rand() * 256); if (len == 170) len = 171; printf "%c%c%c", 1, 0, len
      m = int(rand() * 2 * len); for (j = 0; j < m; j++) printf "%c", int(rand() * 256)
    } }'
}

# tag_run BYTES: 01 00 01 00 … for BYTES bytes.
tag_run() { yes $'\x01' | tr '\n' '\0' | head -c "$1"; }

# --- names that are not UTF-8 -------------------------------------------------------------------
# Latin-1 é (E9) and a lone FF: both ill-formed UTF-8, each shown as U+FFFD (EF BF BD).
fffd=$'\xef\xbf\xbd'
nu1="$work/names-one"
nu2="$work/names-two"
raw_folder=$'f\xe9'
raw_changed=$'Bl\xe9ock.class'
raw_same=$'x\xffy.class'
class "$nu1/$raw_same" 'Same'
class "$nu2/$raw_same" 'Same'
class "$nu1/$raw_folder/$raw_changed" 'Stone' 'Dirt'
class "$nu2/$raw_folder/$raw_changed" '石头' '泥土'
shown_folder="f$fffd"
shown_changed="Bl${fffd}ock.class"
shown_same="x${fffd}y.class"

expect "list names not UTF-8" 0 "$(printf '"%s"\n' "$nu1/$shown_same" \
  "$nu1/$shown_folder/$shown_changed")" "" -- "$cli" list "$nu1"
# The equal pair is missing from the diff only when both of its files were read.
expect "diff names not UTF-8" 0 \
  "{\"number\":\"1\",\"class\":\"$shown_changed\",\"first\":\"$nu1/$shown_folder/$shown_changed\",\"second\":\"$nu2/$shown_folder/$shown_changed\"}" \
  "比对完成，共发现1个更改过的class文件！" -- "$cli" diff "$nu1" "$nu2"
expect "scan a name not UTF-8" 0 "$(printf '%s\n' '"Stone"' '"Dirt"')" "" -- \
  "$cli" scan "$nu1/$raw_folder/$raw_changed"
expect "extract names not UTF-8" 0 "$(printf '%s\n' \
  "{\"number\":\"1\",\"class\":\"$shown_changed\",\"one\":\"Stone\",\"two\":\"石头\"}" \
  "{\"number\":\"2\",\"class\":\"$shown_changed\",\"one\":\"Dirt\",\"two\":\"泥土\"}")" \
  "语言文本已经提取完毕！" -- "$cli" extract "$nu1" "$nu2"
mkdir -p "$work/packs"
expect "pack names not UTF-8" 0 "" "语言包保存成功" -- "$cli" pack "$nu1" "$nu2" "$work/packs/names.ini"
expected_names=$'['"$shown_changed"$']\r\nStone=石头\r\nDirt=泥土\r\n'
[[ "$(cat "$work/packs/names.ini")" == "${expected_names%$'\n'}" ]] && ok ||
  bad "pack with names not UTF-8: $(cat -A "$work/packs/names.ini")"
# The pack goes to the very name it was given, even one that is not UTF-8.
raw_pack=$'p\xe9.ini'
expect "pack to a name not UTF-8" 0 "" "语言包保存成功" -- "$cli" pack "$nu1" "$nu2" "$work/packs/$raw_pack"
[[ -f "$work/packs/$raw_pack" && "$(cat "$work/packs/$raw_pack")" == "${expected_names%$'\n'}" ]] && ok ||
  bad "pack to a name not UTF-8: folder holds $(ls "$work/packs" | cat -A | tr '\n' ' ')"
[[ "$(ls "$work/packs" | wc -l)" == 2 ]] && ok || bad "pack folder holds $(ls "$work/packs" | cat -A | tr '\n' ' ')"

# --- random and degenerate bytes ------------------------------------------------------------------
junk="$work/junk"
mkdir -p "$junk"
{ signature; random_bytes 11 65536; } >"$junk/random.class"
{ signature; entry_soup 12 4000; } >"$junk/soup.class"
{ random_bytes 13 65536; signature; entry_soup 14 2000; } >"$junk/late-signature.class"
random_bytes 15 65536 >"$junk/unsigned.class"
{ signature; tag_run 100001; } >"$junk/tags.class"
{ tag_run 100000; signature; } >"$junk/tags-before-signature.class"
{ signature; printf '\x00'; tag_run 100000; } >"$junk/tags-shifted.class"
# Past the size that is scanned in one piece, so the tags run across the streamed chunks.
{ signature; tag_run $((65 * 1024 * 1024)); } >"$junk/tags-streamed.class"
: >"$junk/empty.class"
for f in random soup late-signature; do
  sane "scan $f" "" "$json_string" -- "$cli" scan "$junk/$f.class"
done
# Without a signature, or with only tags of length 00 or 01, nothing is a candidate.
for f in unsigned tags tags-before-signature tags-shifted tags-streamed empty; do
  expect "scan $f" 0 "" "" -- "$cli" scan "$junk/$f.class"
done

r1="$work/random-one"
r2="$work/random-two"
for i in 1 2 3; do
  mkdir -p "$r1/p$i" "$r2/p$i"
  { signature; entry_soup $((20 + i)) 3000; } >"$r1/p$i/Soup.class"
  LC_ALL=C tr '\252' '\253' <"$r1/p$i/Soup.class" >"$r2/p$i/Soup.class"
  { signature; random_bytes $((40 + i)) 30000; } >"$r1/p$i/Random.class"
  { signature; random_bytes $((50 + i)) 30000; } >"$r2/p$i/Random.class"
done
# The soups pair up string for string, so their texts go through the pairing and into rows.
sane "extract random builds" "语言文本已经提取完毕！" "$text_row" -- "$cli" extract "$r1" "$r2"
(($(wc -l <"$work/out") > 20)) && ok || bad "extract random builds: only $(wc -l <"$work/out") rows"
sane "extract random builds the other way" "语言文本已经提取完毕！" "$text_row" -- "$cli" extract "$r2" "$r1"
sane "pack random builds" "*" "^\$" -- "$cli" pack "$r1" "$r2" "$work/random.ini"
[[ -s "$work/random.ini" ]] && iconv -f UTF-8 -t UTF-8 "$work/random.ini" >/dev/null 2>&1 && ok ||
  bad "pack random builds: empty or not well-formed UTF-8"
t1="$work/tags-one"
t2="$work/tags-two"
mkdir -p "$t1" "$t2"
{ signature; tag_run 5001; } >"$t1/T.class"
{ signature; tag_run 7001; } >"$t2/T.class"
cp "$junk/unsigned.class" "$t1/U.class"
random_bytes 16 1000 >"$t2/U.class"
expect "extract tag runs" 0 "" "语言文本已经提取完毕！" -- "$cli" extract "$t1" "$t2"

# --- paths longer than 4,096 bytes ----------------------------------------------------------------
# 25 nested folders of 200-character names: the deepest files' paths run past 5,000 bytes.
segment="$(printf 'd%.0s' {1..200})"
# deep_build ROOT TOP MID DEEP SAME: class files with those strings at the top, at depth 10
# (a path of about 2,000 bytes) and two at depth 25, made by walking down one folder at a time.
deep_build() {
  mkdir -p "$1"
  class "$1/Top.class" "$2"
  (
    cd "$1" || exit 1
    for level in $(seq 25); do
      mkdir "$segment" && cd "$segment" || exit 1
      [[ "$level" == 10 ]] && class Mid.class "$3"
    done
    class Deep.class "$4"
    class Same.class "$5"
  ) || bad "deep tree not made in $1"
}
d1="$work/deep-one"
d2="$work/deep-two"
deep_build "$d1" 'Top' 'Middle' 'Deep' 'Same'
deep_build "$d2" '顶' 'Middle' '深' 'Same'
mid_rel="$(printf "$segment/%.0s" {1..10})"
deep_rel="$(printf "$segment/%.0s" {1..25})"
((${#d1} + ${#deep_rel} > 4096)) && ok || bad "the deep fixture is not deep enough"
expect "list a deep tree" 0 "$(printf '"%s"\n' "$d1/Top.class" "$d1/${mid_rel}Mid.class" \
  "$d1/${deep_rel}Deep.class" "$d1/${deep_rel}Same.class")" "" -- "$cli" list "$d1"
expect "diff a deep tree" 0 "$(printf '%s\n' \
  "{\"number\":\"1\",\"class\":\"Top.class\",\"first\":\"$d1/Top.class\",\"second\":\"$d2/Top.class\"}" \
  "{\"number\":\"2\",\"class\":\"Deep.class\",\"first\":\"$d1/${deep_rel}Deep.class\",\"second\":\"$d2/${deep_rel}Deep.class\"}")" \
  "比对完成，共发现2个更改过的class文件！" -- "$cli" diff "$d1" "$d2"
expect "extract a deep tree" 0 "$(printf '%s\n' \
  '{"number":"1","class":"Top.class","one":"Top","two":"顶"}' \
  '{"number":"2","class":"Deep.class","one":"Deep","two":"深"}')" \
  "语言文本已经提取完毕！" -- "$cli" extract "$d1" "$d2"

summary

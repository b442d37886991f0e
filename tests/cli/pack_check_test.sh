#!/usr/bin/env bash
# brenvik-cli check, carry and todo on real classes: a pack of a JDK pair against a new version
# with reworded, replaced and moved texts; javac's classes for shared literals; GB18030 packs.
set -u
cli="${BRENVIK_CLI:?path of brenvik-cli}"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"

# --- usage, help and refusals ------------------------------------------------------------------
small_mod "$work/en" "$work/zh"
"$cli" pack "$work/en" "$work/zh" "$work/small.ini" 2>/dev/null
for command in check carry todo; do
  [[ "$("$cli" "$command" --help)" == "usage: brenvik-cli $command "* ]] && ok || bad "$command --help"
  expect "$command without operands" 2 "" "*" -- "$cli" "$command"
done
expect "check, unknown option" 2 "" "brenvik-cli check: unknown option '--all'" -- \
  "$cli" check "$work/small.ini" "$work/en" --all
expect "check, missing pack" 1 "" "Cannot open file \"$work/none.ini\". No such file or directory" -- \
  "$cli" check "$work/none.ini" "$work/en"
expect "check, missing build" 1 "" "Cannot open file \"$work/none\". No such file or directory" -- \
  "$cli" check "$work/small.ini" "$work/none"
mkdir -p "$work/empty"
expect "todo, build without class files" 3 "" "该文件夹内未找到class文件，请检查后再打开！
No class files in \"$work/empty\"" -- "$cli" todo - "$work/empty"
expect "check, a file that is no build" 3 "" \
  "\"$work/small.ini\" is neither a folder nor a .jar or .zip file" -- \
  "$cli" check "$work/small.ini" "$work/small.ini"
expect "check to a full disk" 1 "" "3 apply, 0 moved, 0 gone"$'\n'"$full_disk" -- \
  "${to_full[@]}" "$cli" check "$work/small.ini" "$work/en"
expect "check of the small pack" 0 "$(printf '%s\n' \
  '{"section":"Block.class","key":"Stone","value":"石头","status":"applies","classes":["'"$work"'/en/a/Block.class"]}' \
  '{"section":"Block.class","key":"Dirt","value":"泥土","status":"applies","classes":["'"$work"'/en/a/Block.class"]}' \
  '{"section":"Item.class","key":"Shield","value":"盾牌","status":"applies","classes":["'"$work"'/en/b/Item.class"]}')" \
  "3 apply, 0 moved, 0 gone" -- "$cli" check "$work/small.ini" "$work/en"

# The same pack as Chinese Windows saved it, with comments and a line that is no entry.
{ printf ';saved elsewhere\r\n'; cat "$work/small.ini"; printf 'no entry here\r\n'; } |
  iconv -f UTF-8 -t GB18030 >"$work/small-gbk.ini"
expect "check of a GB18030 pack" 0 "$("$cli" check "$work/small.ini" "$work/en" 2>/dev/null)" \
  "$(printf '%s\n' "$work/small-gbk.ini: 1 lines without \"=\" skipped" "3 apply, 0 moved, 0 gone")" -- \
  "$cli" check "$work/small-gbk.ini" "$work/en"

# Odd packs: each read as the small pack, whatever its encoding and line ends; the commands that
# need entries refuse a file without any.
sed 's/\r$//' "$work/small.ini" | tr '\n' '\r' >"$work/small-cr.ini"
iconv -f UTF-8 -t UTF-16 "$work/small.ini" >"$work/small-utf16le.ini"
{ printf '\xfe\xff'; iconv -f UTF-8 -t UTF-16BE "$work/small.ini"; } >"$work/small-utf16be.ini"
head -n 3 "$work/small.ini" >"$work/half1.ini" # [Block.class], Stone and Dirt
{ printf '\xef\xbb\xbf'; tail -n +4 "$work/small.ini"; } >"$work/half2.ini" # [Item.class] on
{ printf '\xef\xbb\xbf'; cat "$work/half1.ini" "$work/half2.ini"; } >"$work/small-joined.ini"
small_check="$("$cli" check "$work/small.ini" "$work/en" 2>/dev/null)"
for odd in cr utf16le utf16be joined; do
  expect "check of the $odd pack" 0 "$small_check" "3 apply, 0 moved, 0 gone" -- \
    "$cli" check "$work/small-$odd.ini" "$work/en"
done
printf '\r\n;only a comment\r\n[Block.class]\r\n' >"$work/no-entries.ini"
for command in check carry todo lint; do
  operands=("$work/no-entries.ini")
  [[ "$command" == lint ]] || operands+=("$work/en")
  [[ "$command" == carry ]] && operands+=("$work/none-written.ini")
  expect "$command of a pack without entries" 1 "" \
    "$work/no-entries.ini: the pack holds no entries (is it a language pack?)" -- \
    "$cli" "$command" "${operands[@]}"
done
[[ ! -e "$work/none-written.ini" ]] && ok || bad "carry of a pack without entries wrote a file"

# A UTF-8 pack with a stray byte stays UTF-8: the reading commands name the line and go on,
# carry refuses to write a pack from it.
sed 's/^Dirt=泥土/Dirt=泥\xff土/' "$work/small.ini" >"$work/stray.ini"
undecoded="$work/stray.ini: line 3: bytes that are not UTF-8 (read as U+FFFD)"
expect "check of a pack with a stray byte" 0 "$(printf '%s\n' "$small_check" |
  sed 's/"value":"泥土"/"value":"泥\xef\xbf\xbd土"/')" \
  "$(printf '%s\n' "$undecoded" "3 apply, 0 moved, 0 gone")" -- "$cli" check "$work/stray.ini" "$work/en"
expect "carry of a pack with a stray byte" 1 "" \
  "$undecoded; not written: the pack would keep U+FFFD in their place" -- \
  "$cli" carry "$work/stray.ini" "$work/en" "$work/stray-carried.ini"
[[ ! -e "$work/stray-carried.ini" ]] && ok || bad "carry wrote a pack from a damaged one"

# A carried pack that would be empty is not written; an existing one needs --overwrite.
class "$work/gone/Other.class" 'Nothing of the pack'
expect "carry with nothing to write" 3 "" "$(printf '%s\n' "0 apply, 0 moved, 3 gone" \
  "没有内容，请不要点击保存噢！")" -- "$cli" carry "$work/small.ini" "$work/gone" "$work/c.ini"
[[ ! -e "$work/c.ini" ]] && ok || bad "carry with nothing to write wrote a file"
# Every carried row left out (the only class file holding the keys has a line break in its
# name): an existing pack stays as it was, even with --overwrite.
class "$work/newline/a/Bl"$'\n'"ock.class" 'Stone' 'Dirt' 'Shield'
echo earlier >"$work/c.ini"
expect "carry with every row left out" 3 "" "$(printf '%s\n' "0 apply, 3 moved, 0 gone" \
  "有3条文本含有换行符、原文含有“=”或以“[”“;”开头，未写入语言包" "没有内容，请不要点击保存噢！")" -- \
  "$cli" carry "$work/small.ini" "$work/newline" "$work/c.ini" --overwrite
[[ "$(cat "$work/c.ini")" == earlier ]] && ok || bad "carry with every row left out replaced the pack"
expect "carry over an existing pack" 3 "" "*" -- "$cli" carry "$work/small.ini" "$work/en" "$work/c.ini"
[[ "$(cat "$work/c.ini")" == earlier ]] && ok || bad "carry replaced a pack without --overwrite"
expect "carry --overwrite" 0 "" "$(printf '%s\n' "3 apply, 0 moved, 0 gone" "语言包保存成功")" -- \
  "$cli" carry "$work/small.ini" "$work/en" "$work/c.ini" --overwrite
cmp -s "$work/c.ini" "$work/small.ini" && ok || bad "a pack carried to its own build changed"

# A folder of the build that cannot be read is named; carry writes nothing rather than drop its
# entries as gone. Root reads every folder, so the commands run as nobody.
if [[ "$(id -u)" == 0 ]]; then as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups); else as_user=(); fi
cp -r "$work/en" "$work/locked-en"
chmod 0 "$work/locked-en/b"
chmod 755 "$work"
chmod -R a+rX "$work/small.ini" "$work/locked-en/a"
chmod a+rx "$work/locked-en"
unreadable="brenvik-cli: cannot read the folder \"$work/locked-en/b\" (Permission denied): its class files are left out"
expect "check names an unreadable folder" 0 "*" "$(printf '%s\n' "$unreadable" "2 apply, 0 moved, 1 gone")" -- \
  "${as_user[@]}" "$cli" check "$work/small.ini" "$work/locked-en"
expect "carry refuses a build read in part" 1 "" "$(printf '%s\n' "$unreadable" "2 apply, 0 moved, 1 gone" \
  "brenvik-cli: no pack written: part of the build could not be read")" -- \
  "${as_user[@]}" "$cli" carry "$work/small.ini" "$work/locked-en" "/tmp/brenvik-never-$$.ini"
[[ ! -e "/tmp/brenvik-never-$$.ini" ]] && ok || { bad "carry wrote from a build read in part"; rm -f "/tmp/brenvik-never-$$.ini"; }
chmod 755 "$work/locked-en/b"

# --- a JDK pair and its new version --------------------------------------------------------------
v="$work/v"
python3 "$repo/bench/pack_versions.py" pair "$v" --limit 400
"$cli" pack "$v/en" "$v/zh" "$v/pack.ini" 2>/dev/null
python3 "$repo/bench/pack_versions.py" new "$v/pack.ini" "$v/en" "$v/new" "$v/expect.json" --each 3
expect "check the new version" 0 "*" "*" -- "$cli" check "$v/pack.ini" "$v/new"
"$cli" check "$v/pack.ini" "$v/new" >"$v/check.jsonl" 2>/dev/null
"$cli" carry "$v/pack.ini" "$v/new" "$v/carried.ini" 2>/dev/null
"$cli" todo "$v/pack.ini" "$v/new" --all >"$v/todo.jsonl" 2>/dev/null
"$cli" todo - "$v/en" --all >"$v/todo-all.jsonl" 2>/dev/null
"$cli" todo - "$v/en" >"$v/todo-players.jsonl" 2>/dev/null
report="$(python3 - "$v" <<'PY'
import json, os, sys
v = sys.argv[1]
sys.path.insert(0, os.path.join(os.environ["REPO"], "bench"))
import pack_versions
problems = []
expect = json.load(open(f"{v}/expect.json"))
rows = [json.loads(line) for line in open(f"{v}/check.jsonl")]
pack = [(s, k, val) for s, entries in pack_versions.read_pack(f"{v}/pack.ini") for k, val in entries]
if [(r["section"], r["key"], r["value"]) for r in rows] != pack:
    problems.append("check rows are not the pack's entries in pack order")
kinds = set()
for r in rows:
    want = expect.get(r["section"] + "\0" + r["key"])
    if want is None:
        # Untouched: the texts are still in the class file of the section's name.
        if r["status"] != "applies" or not all(os.path.basename(c) == r["section"] for c in r["classes"]):
            problems.append(f"untouched entry: {r}")
        continue
    got = {"status": r["status"], "classes": [os.path.relpath(c, f"{v}/new") for c in r["classes"]]}
    if "near" in want:
        got["near"] = r.get("near")
    if got != want:
        problems.append(f"{r['section']} {r['key']!r}: {got} != {want}")
    kinds.add(r["status"] + ("+near" if "near" in want else ""))
if kinds != {"applies", "moved", "gone", "gone+near"}:
    problems.append(f"statuses seen: {sorted(kinds)}")

# The carried pack: what applies under its section, what moved under its new name, no gone.
carried = [(s, k, val) for s, entries in pack_versions.read_pack(f"{v}/carried.ini") for k, val in entries]
wanted = {}
for r in rows:
    for c in r["classes"][:1] if r["status"] == "applies" else r["classes"]:
        wanted.setdefault(os.path.basename(c), []).append((r["key"], r["value"]))
if sorted(carried) != sorted((s, k, val) for s, es in wanted.items() for k, val in es):
    problems.append("carried pack differs")

# The worklist: every reworded text, and nothing a section of its class already holds.
keys = {(s.lower(), k.lower()) for s, k, _ in pack}
todo = [json.loads(line) for line in open(f"{v}/todo.jsonl")]
for key, want in expect.items():
    if "near" in want and {"class": key.split("\0")[0], "text": want["near"], "shared": False} not in todo:
        problems.append(f"reworded text not in the worklist: {want['near']}")
if any((t["class"].lower(), t["text"].lower()) in keys for t in todo):
    problems.append("the worklist holds texts that the pack covers")
# A new translation's worklist holds every key of the pack, under its section.
everything = {(t["class"], t["text"]) for t in map(json.loads, open(f"{v}/todo-all.jsonl"))}
missing = [(s, k) for s, k, _ in pack if (s, k) not in everything]
if missing:
    problems.append(f"keys missing from the whole worklist: {missing[:5]}")
players = [json.loads(line) for line in open(f"{v}/todo-players.jsonl")]
if not players or not all((t["class"], t["text"]) in everything for t in players) or len(players) >= len(everything):
    problems.append("the players' worklist is not a part of the whole one")
print("\n".join(problems))
PY
)"
[[ -z "$report" ]] && ok || bad "JDK pair: $report"
# Two templates of the worklist to the same new file at once: one writes it, the other finds it
# there.
race "two todo templates to one new file" 3 "$v/race.po" -- \
  "$cli" todo - "$v/en" --all --output "$v/race.po"

# --- shared literals from javac -------------------------------------------------------------------
mkdir -p "$work/java/net/example"
cat >"$work/java/net/example/Panel.java" <<'JAVA'
package net.example;
public class Panel {
  public String Energy = "Energy";
  public String title() { return "Power Panel"; }
  public String tag() { return "energyStored"; }
}
JAVA
javac -encoding UTF-8 -d "$work/javac" "$work/java/net/example/Panel.java"
expect "todo marks shared literals" 0 "$(printf '%s\n' \
  '{"class":"Panel.class","text":"Energy","shared":true}' \
  '{"class":"Panel.class","text":"Power Panel","shared":false}')" "2 texts to translate" -- \
  "$cli" todo - "$work/javac"
expect "todo to a full disk" 1 "" "2 texts to translate"$'\n'"$full_disk" -- \
  "${to_full[@]}" "$cli" todo - "$work/javac"
expect "todo --all" 0 "$(printf '%s\n' \
  '{"class":"Panel.class","text":"Energy","shared":true}' \
  '{"class":"Panel.class","text":"Power Panel","shared":false}' \
  '{"class":"Panel.class","text":"energyStored","shared":false}')" "3 texts to translate" -- \
  "$cli" todo - "$work/javac" --all
printf '[panel.CLASS]\r\npower PANEL=动力面板\r\n' >"$work/panel.ini"
printf '[Panel.class]\r\nEnergy=能量\r\nPower Panel=动力面板\r\n' >"$work/panel-all.ini"
expect "todo leaves out what the pack covers, letter case aside" 0 \
  '{"class":"Panel.class","text":"Energy","shared":true}' "1 texts to translate" -- \
  "$cli" todo "$work/panel.ini" "$work/javac"
# The worklist as a template for a translation platform, filled in and imported back.
expect "todo --output" 0 "" "已导出3条文本（其中3条未翻译）" -- \
  "$cli" todo - "$work/javac" --all --output "$work/todo.csv"
python3 - "$work/todo.csv" <<'PY' && ok || bad "todo --output: the CSV template"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline="")))
assert rows[1:] == [["Panel.class", "Energy", ""], ["Panel.class", "Power Panel", ""],
                    ["Panel.class", "energyStored", ""]], rows
rows[2][2] = "动力面板"
with open(sys.argv[1], "w", encoding="utf-8-sig", newline="") as f:
    csv.writer(f, lineterminator="\r\n").writerows(rows)
PY
expect "todo --output, an existing file" 3 "" "*" -- \
  "$cli" todo - "$work/javac" --output "$work/todo.csv"
expect "todo --output, an unknown extension" 1 "" "*" -- \
  "$cli" todo - "$work/javac" --output "$work/todo.txt"
expect "todo --overwrite without --output" 2 "" "*" -- "$cli" todo - "$work/javac" --overwrite
expect "todo --output with nothing to write" 3 "" "没有内容，请不要点击保存噢！" -- \
  "$cli" todo "$work/panel-all.ini" "$work/javac" --output "$work/none.po"
"$cli" import "$work/todo.csv" "$work/filled.ini" 2>/dev/null
[[ "$(cat "$work/filled.ini")" == $'[Panel.class]\r\nPower Panel=动力面板\r' ]] && ok ||
  bad "todo --output: the filled-in template imported"
class "$work/javac/Broken.class" 'Broken text'
expect "todo names what is not a class file" 0 "*" \
  "$(printf '%s\n' "$work/javac/Broken.class: not a class file" "2 texts to translate")" -- \
  "$cli" todo - "$work/javac"

summary

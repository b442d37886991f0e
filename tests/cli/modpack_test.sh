#!/usr/bin/env bash
# brenvik-cli mods, modpack and todo --modpack over a generated modpack of javac-built jars and its
# next version: mods updated, added, removed, a jar renamed with the same id; each mod's pack must
# be what carry writes for its jar alone. BRENVIK_CLI may be a Windows build's brenvik-cli.exe,
# run under Wine: paths are then given and expected in Windows' form.
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"
cli="$(runnable_cli "${BRENVIK_CLI:?path of brenvik-cli}")"
p() { cli_path "$1"; }   # a path as an argument
j() { json_path "$1"; }  # a path in a JSON line
msg() { shown_path "$1"; } # a path in a message

# java VERSION FILE CLASS TEXTS...: a class of the mod sources of VERSION returning the texts.
java() {
  local file="$work/java/$1/$2.java" package="${2%/*}" class="${2##*/}"
  shift 2
  mkdir -p "$(dirname "$file")"
  local list="" text
  for text in "$@"; do list+="\"$text\", "; done
  printf 'package %s;\npublic class %s {\n  public String[] texts() { return new String[] {%s}; }\n}\n' \
    "${package//\//.}" "$class" "$list" >"$file"
}
# modjar VERSION PACKAGE JAR [ENTRY=TEXT...]: the classes of net/PACKAGE of VERSION and the
# metadata entries as the jar JAR of that version's mods folder.
modjar() {
  local version="$1" package="$2" jar="$work/$1/mods/$3" stage="$work/stage"
  shift 3
  rm -rf "$stage" && mkdir -p "$stage/net" "$(dirname "$jar")"
  cp -r "$work/classes/$version/net/$package" "$stage/net/"
  local entry
  for entry in "$@"; do
    mkdir -p "$stage/$(dirname "${entry%%=*}")"
    printf '%s' "${entry#*=}" >"$stage/${entry%%=*}"
  done
  (cd "$stage" && zip -qr -X "$jar" .)
}

java v1 net/alpha/AlphaBlock 'Crystal Block' 'Right-click to open' 'Goodbye for now'
java v1 net/alpha/AlphaItem 'Crystal Shard'
java v1 net/beta/BetaMachine 'Machine is running' 'Out of power'
java v1 net/gamma/Gamma 'Gamma ray'
java v1 net/delta/Delta 'Delta wing'
java v2 net/alpha/AlphaBlock 'Crystal Block' 'Farewell for now' 'Welcome back'
java v2 net/alpha/AlphaItem 'Crystal Shard' 'Right-click to open'
java v2 net/beta/BetaMachine 'Machine is running' 'Out of power' 'Overheated!'
java v2 net/delta/Delta 'Delta wing'
java v2 net/epsilon/Epsilon 'Epsilon Engine' 'epsilon:engine_block'
for v in v1 v2; do
  javac -encoding UTF-8 -d "$work/classes/$v" $(find "$work/java/$v" -name '*.java') || bad "javac $v"
done

fabric() { printf '{"schemaVersion":1,"id":"%s","version":"%s","name":"%s"}' "$@"; }
beta_toml='modLoader="javafml"
[[mods]]
modId="beta"
version="${file.jarVersion}"
displayName="Beta Machines"'
modjar v1 alpha alpha-1.0.jar "fabric.mod.json=$(fabric alpha 1.0 Alpha)"
modjar v1 beta beta-2.0.jar "META-INF/mods.toml=$beta_toml" \
  "META-INF/MANIFEST.MF=Manifest-Version: 1.0"$'\r\n''Implementation-Version: 2.0'$'\r\n'
modjar v1 gamma gamma.jar 'mcmod.info=[{"modid":"gamma","name":"Gamma","version":"0.9"}]'
modjar v1 delta delta-1.0.jar
# The next version: alpha updated (a fabric.mod.json with a comment and a trailing comma), beta's
# jar renamed, gamma removed, epsilon added (its fabric.mod.json broken: named by its file).
modjar v2 alpha alpha-1.1.jar \
  "fabric.mod.json={\"id\": \"alpha\", // ours
\"version\": \"1.1\", \"name\": \"Alpha\",}"
modjar v2 beta 'Beta Machines 2.1.jar' "META-INF/mods.toml=$beta_toml" \
  "META-INF/MANIFEST.MF=Manifest-Version: 1.0"$'\r\n''Implementation-Version: 2.1'$'\r\n'
modjar v2 delta delta-1.0.jar
modjar v2 epsilon epsilon-0.1.jar 'fabric.mod.json={"id": epsilon}'

mkdir -p "$work/packs"
printf '[AlphaBlock.class]\r\nCrystal Block=水晶块\r\nRight-click to open=右键打开\r\nGoodbye for now=再见\r\n[AlphaItem.class]\r\nCrystal Shard=水晶碎片\r\n' >"$work/packs/alpha.ini"
printf '[BetaMachine.class]\r\nMachine is running=机器运行中\r\nOut of power= 没电了\r\n' >"$work/packs/beta.ini"
printf '[Gamma.class]\r\nGamma ray=伽马射线\r\n' >"$work/packs/gamma.ini"
printf '[Delta.class]\r\nDelta wing=三角翼\r\n' >"$work/packs/delta.ini"

# --- mods ----------------------------------------------------------------------------------------
m="$work/v2/mods"
expect "mods of the next version" 0 "$(printf '%s\n' \
  '{"file":"'"$(j "$m/alpha-1.1.jar")"'","loader":"fabric","mods":[{"id":"alpha","name":"Alpha","version":"1.1"}],"classes":2}' \
  '{"file":"'"$(j "$m/Beta Machines 2.1.jar")"'","loader":"forge","mods":[{"id":"beta","name":"Beta Machines","version":"2.1"}],"classes":1}' \
  '{"file":"'"$(j "$m/delta-1.0.jar")"'","loader":"","mods":[{"id":"delta","name":"","version":"1.0"}],"classes":1}' \
  '{"file":"'"$(j "$m/epsilon-0.1.jar")"'","loader":"","mods":[{"id":"epsilon","name":"","version":"0.1"}],"classes":1}')" \
  "$(msg "$m/epsilon-0.1.jar")!/fabric.mod.json: illegal number at offset 8; passed over" -- "$cli" mods "$(p "$m")"
# A broken mods.toml is named with its line and passed over, in the words the command line has
# always used.
modjar v1 delta zeta-1.0.jar $'META-INF/mods.toml=[[mods]]\nmodId="zeta"\nmodId="z"\n'
mkdir -p "$work/zeta" && mv "$work/v1/mods/zeta-1.0.jar" "$work/zeta/"
expect "mods with a broken mods.toml" 0 \
  '{"file":"'"$(j "$work/zeta/zeta-1.0.jar")"'","loader":"","mods":[{"id":"zeta","name":"","version":"1.0"}],"classes":1}' \
  "$(msg "$work/zeta/zeta-1.0.jar")!/META-INF/mods.toml: line 3: the key \"modId\" is given twice; passed over" -- \
  "$cli" mods "$(p "$work/zeta")"
mkdir -p "$work/nomods"
expect "mods of a folder without jars" 3 "" "$(msg "$work/nomods"): no mod jars" -- "$cli" mods "$(p "$work/nomods")"
expect "mods of a missing folder" 1 "" "Cannot open file \"$(msg "$work/none")\". No such file or directory" -- \
  "$cli" mods "$(p "$work/none")"
expect "mods without its operand" 2 "" "*" -- "$cli" mods
cp -r "$m" "$work/damaged" && printf 'PK\x03\x04 not a zip' >"$work/damaged/broken.jar"
expect "mods with a damaged jar lists the others" 1 "*" "*" -- "$cli" mods "$(p "$work/damaged")"
damaged_out="$("$cli" mods "$(p "$work/damaged")" 2>"$work/stderr")"
[[ "$(grep -c '"error":' <<<"$damaged_out")" == 1 && "$(wc -l <<<"$damaged_out")" == 5 ]] && ok ||
  bad "mods with a damaged jar: one error line of five expected"$'\n'"$damaged_out"$'\n'"$(cat "$work/stderr")"

# --- modpack -------------------------------------------------------------------------------------
out="$work/out"
expect "modpack of the next version" 0 "$(printf '%s\n' \
  '{"mod":"alpha","version":"1.1","jar":"'"$(j "$m/alpha-1.1.jar")"'","status":"carried","applies":2,"moved":1,"gone":1,"new":2,"problems":0,"pack":"'"$(j "$out/alpha.ini")"'"}' \
  '{"mod":"beta","version":"2.1","jar":"'"$(j "$m/Beta Machines 2.1.jar")"'","status":"carried","applies":2,"moved":0,"gone":0,"new":1,"problems":1,"pack":"'"$(j "$out/beta.ini")"'"}' \
  '{"mod":"delta","version":"1.0","jar":"'"$(j "$m/delta-1.0.jar")"'","status":"carried","applies":1,"moved":0,"gone":0,"new":0,"problems":0,"pack":"'"$(j "$out/delta.ini")"'"}' \
  '{"mod":"epsilon","version":"0.1","jar":"'"$(j "$m/epsilon-0.1.jar")"'","status":"new","new":1}' \
  '{"mod":"gamma","status":"removed","pack":"'"$(j "$work/packs/gamma.ini")"'"}')" "*" -- \
  "$cli" modpack "$(p "$work/packs")" "$(p "$m")" "$(p "$out")"
"$cli" modpack "$(p "$work/packs")" "$(p "$m")" "$(p "$out")" --overwrite 2>"$work/progress" >/dev/null
[[ "$(tail -n 1 "$work/progress")" == "3 carried, 1 new, 1 removed, 0 conflicts, 0 jars unreadable" &&
   "$(grep -c '^\[[0-9]/5\] ' "$work/progress")" == 5 ]] && ok || bad "modpack progress: $(cat "$work/progress")"
# Each mod's pack is what carry writes for its jar alone, and the counts are check's and todo's.
for mod in alpha beta delta; do
  jar="$(ls "$m" | grep -i "^$mod" | head -n 1)"
  "$cli" carry "$(p "$work/packs/$mod.ini")" "$(p "$m/$jar")" "$(p "$work/alone-$mod.ini")" 2>/dev/null
  cmp -s "$work/alone-$mod.ini" "$out/$mod.ini" && ok || bad "modpack's $mod.ini is not carry's"
  line="$("$cli" modpack "$(p "$work/packs")" "$(p "$m")" "$(p "$out")" --overwrite 2>/dev/null | grep "\"mod\":\"$mod\"")"
  checked="$("$cli" check "$(p "$work/packs/$mod.ini")" "$(p "$m/$jar")" 2>/dev/null)"
  counts="\"applies\":$(grep -c '"applies"' <<<"$checked"),\"moved\":$(grep -c '"moved"' <<<"$checked"),\"gone\":$(grep -c '"gone"' <<<"$checked"),\"new\":$("$cli" todo "$(p "$work/packs/$mod.ini")" "$(p "$m/$jar")" 2>/dev/null | wc -l),\"problems\":$(grep -c '"problems"' <<<"$checked")"
  [[ "$line" == *"$counts"* ]] && ok || bad "modpack's counts of $mod: $line, alone: $counts"
done
[[ ! -e "$out/epsilon.ini" && ! -e "$out/gamma.ini" ]] && ok || bad "modpack wrote a pack of a new or removed mod"

# Packs in the way need --overwrite, and then none is touched.
printf 'earlier' >"$work/kept.ini"
cp "$work/kept.ini" "$out/beta.ini"
expect "modpack over existing packs" 3 "" "$(printf '%s\n' \
  "$(msg "$m/epsilon-0.1.jar")!/fabric.mod.json: illegal number at offset 8; passed over" "该文件已存在，是否覆盖？" "(pass --overwrite to replace $(msg "$out/alpha.ini"))")" -- \
  "$cli" modpack "$(p "$work/packs")" "$(p "$m")" "$(p "$out")"
cmp -s "$work/kept.ini" "$out/beta.ini" && ok || bad "a refused modpack wrote a pack"

# Two jars claiming one id: reported, neither carried; the rest is.
mkdir -p "$work/twice"
cp "$m/alpha-1.1.jar" "$work/twice/alpha-1.1.jar"
cp "$m/alpha-1.1.jar" "$work/twice/alpha-copy.jar"
cp "$m/delta-1.0.jar" "$work/twice/"
expect "modpack with two jars of one id" 3 "$(printf '%s\n' \
  '{"mod":"alpha","status":"conflict","jars":["'"$(j "$work/twice/alpha-1.1.jar")"'","'"$(j "$work/twice/alpha-copy.jar")"'"]}' \
  '{"mod":"delta","version":"1.0","jar":"'"$(j "$work/twice/delta-1.0.jar")"'","status":"carried","applies":1,"moved":0,"gone":0,"new":0,"problems":0,"pack":"'"$(j "$work/twice-out/delta.ini")"'"}' \
  '{"mod":"beta","status":"removed","pack":"'"$(j "$work/packs/beta.ini")"'"}' \
  '{"mod":"gamma","status":"removed","pack":"'"$(j "$work/packs/gamma.ini")"'"}')" "*" -- \
  "$cli" modpack "$(p "$work/packs")" "$(p "$work/twice")" "$(p "$work/twice-out")"
[[ ! -e "$work/twice-out/alpha.ini" ]] && ok || bad "a conflicting mod was carried"
grep -q "^mod id \"alpha\" is declared by 2 jars" <(  "$cli" modpack "$(p "$work/packs")" "$(p "$work/twice")" "$(p "$work/twice-out")" --overwrite 2>&1 >/dev/null) &&
  ok || bad "a conflict is not told on stderr"

# A damaged jar spoils no other mod.
expect "modpack with a damaged jar" 1 "*" "*" -- "$cli" modpack "$(p "$work/packs")" "$(p "$work/damaged")" "$(p "$work/damaged-out")"
[[ "$("$cli" modpack "$(p "$work/packs")" "$(p "$work/damaged")" "$(p "$work/damaged-out")" --overwrite 2>/dev/null | sed -n 3p)" == \
   '{"jar":"'"$(j "$work/damaged/broken.jar")"'","status":"error","error":'* ]] && ok || bad "modpack's line of a damaged jar"
cmp -s "$work/alone-alpha.ini" "$work/damaged-out/alpha.ini" && ok || bad "a damaged jar kept alpha from being carried"
expect "modpack without its operands" 2 "" "*" -- "$cli" modpack "$(p "$work/packs")" "$(p "$m")"

# A pack that cannot be saved (a folder in its place) fails its mod alone, in its place in the
# order, while the mods after it are saved.
mkdir -p "$work/blocked-out/beta.ini"
"$cli" modpack "$(p "$work/packs")" "$(p "$m")" "$(p "$work/blocked-out")" --overwrite >"$work/blocked" 2>/dev/null
status=$?
[[ $status == 1 && "$(sed -n 2p "$work/blocked")" == \
   '{"mod":"beta","version":"2.1","jar":"'"$(j "$m/Beta Machines 2.1.jar")"'","status":"error","error":"'*'"}' &&
   "$(grep -c '"status":"carried"' "$work/blocked")" == 2 && -d "$work/blocked-out/beta.ini" ]] &&
  cmp -s "$work/alone-delta.ini" "$work/blocked-out/delta.ini" && ok ||
  bad "modpack with a pack it cannot save (exit $status): $(cat "$work/blocked")"

# --- one worklist for the team -------------------------------------------------------------------
# "Right-click to open" moved to AlphaItem: the carried pack holds it there, so it is no new text.
expect "todo --modpack" 0 "$(printf '%s\n' \
  '{"mod":"alpha","class":"AlphaBlock.class","text":"Farewell for now","shared":false}' \
  '{"mod":"alpha","class":"AlphaBlock.class","text":"Welcome back","shared":false}' \
  '{"mod":"beta","class":"BetaMachine.class","text":"Overheated!","shared":false}' \
  '{"mod":"epsilon","class":"Epsilon.class","text":"Epsilon Engine","shared":false}')" "*" -- \
  "$cli" todo --modpack "$(p "$work/packs")" "$(p "$m")"
[[ "$("$cli" todo --modpack "$(p "$work/packs")" "$(p "$m")" --all 2>/dev/null | grep -c 'epsilon:engine_block')" == 1 ]] &&
  ok || bad "todo --modpack --all"
[[ "$("$cli" todo --modpack - "$(p "$m")" 2>/dev/null | grep -c '"mod":"alpha"')" == 5 ]] &&
  ok || bad "todo --modpack without packs"
wl="$work/worklist"
expect "todo --modpack --output" 0 "" "*" -- "$cli" todo --modpack "$(p "$work/packs")" "$(p "$m")" --output "$(p "$wl")"
[[ "$(cd "$wl" && find . -type f | sort | tr '\n' ' ')" == "./alpha/alpha.json ./beta/beta.json ./epsilon/epsilon.json " ]] &&
  ok || bad "todo --modpack --output files: $(cd "$wl" && find . -type f)"
"$cli" todo "$(p "$work/packs/alpha.ini")" "$(p "$m/alpha-1.1.jar")" --output "$(p "$work/alpha-alone.json")" 2>/dev/null
cmp -s "$work/alpha-alone.json" "$wl/alpha/alpha.json" && ok || bad "a mod's worklist file is not todo's"
expect "todo --modpack --output over files" 3 "" "*" -- "$cli" todo --modpack "$(p "$work/packs")" "$(p "$m")" --output "$(p "$wl")"

# The other formats a platform takes: each mod's file as todo writes it for that mod alone.
for format in csv xlf po; do
  expect "todo --modpack --output --format $format" 0 "" "*" -- \
    "$cli" todo --modpack "$work/packs" "$m" --output "$wl-$format" --format "$format"
  [[ "$(cd "$wl-$format" && find . -type f | sort | tr '\n' ' ')" == "./alpha/alpha.$format ./beta/beta.$format ./epsilon/epsilon.$format " ]] &&
    ok || bad "todo --modpack --format $format files: $(cd "$wl-$format" && find . -type f)"
  "$cli" todo "$work/packs/alpha.ini" "$m/alpha-1.1.jar" --output "$work/alpha-alone.$format" 2>/dev/null
  cmp -s "$work/alpha-alone.$format" "$wl-$format/alpha/alpha.$format" && ok || bad "a mod's $format worklist is not todo's"
done
# A folder of its own: on Windows "$wl-PO" would be the "$wl-po" written above.
expect "todo --modpack --format in capitals" 0 "" "*" -- \
  "$cli" todo --modpack "$work/packs" "$m" --output "$wl-capitals" --format PO
[[ -f "$wl-capitals/alpha/alpha.po" ]] && ok ||
  bad "--format PO wrote $(cd "$wl-capitals" && find . -type f)"
expect "todo --modpack with an unknown format" 2 "" "brenvik-cli todo: unknown format 'docx': use json, csv, xlf or po" -- \
  "$cli" todo --modpack "$work/packs" "$m" --output "$wl-docx" --format docx
[[ ! -e "$wl-docx" ]] && ok || bad "an unknown format wrote a folder"
expect "todo --format without --output" 2 "" "*" -- "$cli" todo --modpack "$work/packs" "$m" --format po
expect "todo --format of one pack (its extension names it)" 2 "" "*" -- \
  "$cli" todo "$work/packs/alpha.ini" "$m/alpha-1.1.jar" --output "$work/one.po" --format po

# The team fills the worklist in; import adds it to the carried packs.
"$cli" modpack "$(p "$work/packs")" "$(p "$m")" "$(p "$out")" --overwrite >/dev/null 2>&1
python3 - "$wl" <<'PY'
import json, pathlib, sys
for path in pathlib.Path(sys.argv[1]).glob("*/*.json"):
    entries = json.loads(path.read_text(encoding="utf-8"))
    for entry in entries:
        entry["translation"] = "译" + entry["original"]
    entries[-1]["translation"] = ""  # one left for later
    path.write_text(json.dumps(entries, ensure_ascii=False), encoding="utf-8")
PY
expect "import of the worklist folder" 0 "" "$(printf '%s\n' "有3条文本未翻译，未写入语言包" \
  "alpha: 1 translations imported into $(msg "$out/alpha.ini")")" -- "$cli" import "$(p "$wl")" "$(p "$out")"
[[ "$("$cli" check "$(p "$out/alpha.ini")" "$(p "$m/alpha-1.1.jar")" 2>/dev/null | grep -c '"key":"Farewell for now","value":"译Farewell for now","status":"applies"')" == 1 &&
   "$(grep -c '=' "$out/alpha.ini")" == 4 ]] && ok || bad "import into the carried pack: $(cat "$out/alpha.ini")"
[[ ! -e "$out/epsilon.ini" ]] && ok || bad "import wrote a pack of nothing translated"
expect "import of a folder with --overwrite" 2 "" "*" -- "$cli" import "$(p "$wl")" "$(p "$out")" --overwrite

# A PO worklist folder is read back the same way.
"$cli" modpack "$work/packs" "$m" "$out-po" >/dev/null 2>&1
python3 - "$wl-po/beta/beta.po" <<'PY'
import pathlib, sys
path = pathlib.Path(sys.argv[1])
path.write_text(path.read_text(encoding="utf-8").replace('msgid "Overheated!"\nmsgstr ""',
                                                         'msgid "Overheated!"\nmsgstr "过热！"'),
                encoding="utf-8")
PY
expect "import of a PO worklist folder" 0 "" "*" -- "$cli" import "$wl-po" "$out-po"
grep -q '^Overheated!=过热！' "$out-po/beta.ini" && ok || bad "import of the PO worklist: $(cat "$out-po/beta.ini")"

summary

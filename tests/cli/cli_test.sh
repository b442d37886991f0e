#!/usr/bin/env bash
# brenvik-cli as a user drives it: output, messages and exit status, on fixtures made here.
set -u
cli="${BRENVIK_CLI:?path of brenvik-cli}"
work="$(mktemp -d)"
chmod 755 "$work"
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"

# --- usage ------------------------------------------------------------------------------------
expect "no arguments" 2 "" "*" -- "$cli"
expect "unknown command" 2 "" "*" -- "$cli" frobnicate
expect "missing operand" 2 "" "*" -- "$cli" diff only-one
expect "unknown option" 2 "" "*" -- "$cli" list --fast x
expect "overwrite only for pack" 2 "" "*" -- "$cli" extract a b --overwrite
for command in list diff scan extract pack; do
  expect "$command --help" 0 "*" "" -- "$cli" "$command" --help
done
expect "--help" 0 "*" "" -- "$cli" --help

# --- list -------------------------------------------------------------------------------------
tree="$work/tree"
for f in _z.class a.class B.class sub/x.class sub/deeper/y.class Sub2/w.class .hidden/h.class \
         note.txt x.class.bak; do
  mkdir -p "$(dirname "$tree/$f")"
  echo x >"$tree/$f"
done
expect "list order" 0 "$(printf '"%s"\n' "$tree/a.class" "$tree/B.class" "$tree/_z.class" \
  "$tree/sub/x.class" "$tree/sub/deeper/y.class" "$tree/Sub2/w.class")" "" -- "$cli" list "$tree"
expect "list cleans the folder argument" 0 "\"$tree/sub/x.class\""$'\n'"\"$tree/sub/deeper/y.class\"" "" \
  -- "$cli" list "$tree/sub/../sub//"
# A build that lists nothing is named, with what is wrong with it.
mkdir -p "$work/empty"
no_class_files() { printf '%s\nNo class files in "%s"' "该文件夹内未找到class文件，请检查后再打开！" "$1"; }
expect "list without class files" 3 "" "$(no_class_files "$work/empty")" -- "$cli" list "$work/empty"
expect "list of a missing folder" 1 "" "Cannot open file \"$work/nowhere\". No such file or directory" -- \
  "$cli" list "$work/nowhere"
expect "list of a file that is no build" 3 "" "\"$tree/note.txt\" is neither a folder nor a .jar or .zip file" -- \
  "$cli" list "$tree/note.txt"

# --- scan -------------------------------------------------------------------------------------
class "$work/scan/A.class" 'Hello' '()V' 'x' 'say "hi"\' $'tab\there' $'bell\a' '中文'
expect "scan escapes JSON" 0 "$(printf '%s\n' '"Hello"' '"say \"hi\"\\"' '"tab\there"' \
  '"bell\u0007"' '"中文"')" "" -- "$cli" scan "$work/scan/A.class"
printf 'no signature \x01\x00\x05Hello' >"$work/scan/plain.bin"
expect "scan without signature" 0 "" "" -- "$cli" scan "$work/scan/plain.bin"
expect "scan missing file" 1 "" "Cannot open file \"$work/scan/missing.class\". No such file or directory" -- \
  "$cli" scan "$work/scan/missing.class"
expect "scan of a folder" 3 "" "\"$work/scan\" is not a file" -- "$cli" scan "$work/scan"

# Texts of 2 to 20 bytes with a character to escape (or beyond ASCII) first, in the middle or
# last, against a plain reading of the escaping rules; and a 255-byte text.
python3 - "$work/scan/escapes.class" "$work/scan/escapes.jsonl" <<'PY'
import sys
def escaped(text):
    out = ""
    for c in text:
        if c in '"\\':
            out += "\\" + c
        elif c in "\n\r\t":
            out += {"\n": "\\n", "\r": "\\r", "\t": "\\t"}[c]
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out += "\\u%04x" % ord(c)
        else:
            out += c
    return '"' + out + '"'
texts = ["b" * 255]
for length in range(2, 21):
    texts.append("a" * length)
    for at in sorted({0, length // 2, length - 1}):
        for c in ['"', "\\", "\x7f", "\x1f", "\t", "é", "中"]:
            texts.append("a" * at + c + "a" * (length - at - 1))
with open(sys.argv[1], "wb") as f:
    f.write(b"\xca\xfe\xba\xbe\x00\x00\x00\x34")
    for text in texts:
        data = text.encode()
        f.write(b"\x01\x00" + bytes([len(data)]) + data)
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write("".join(escaped(text) + "\n" for text in texts))
PY
expect "scan escapes JSON at every place in short texts" 0 "$(cat "$work/scan/escapes.jsonl")" "" -- \
  "$cli" scan "$work/scan/escapes.class"

# A file over 8 MiB is searched in chunks, several at once: its lines are those of the same bytes
# in a file small enough to be searched whole. Over every 64 KiB border lies a piece that joining
# the chunks could get wrong: an entry across the border, or runs of overlapping 01 00 pairs of
# either parity, with the border 0 to 6 bytes into it; those 21 ways in turn, and as 21 and 8
# have no factor in common, the borders of 512 KiB chunks get 16 different ones.
python3 - "$work/scan" <<'PY'
import sys
words = [b"Hello", b"()V", "中文".encode(), b'say "hi"\\', b"tab\there", b"bell\x07", b"A\xff\xfeB",
         b"java/lang/Object"]
data = bytearray(b"\xca\xfe\xba\xbe")
i = 0
while len(data) < 8 * 2**20 - 4096:
    word = words[i % len(words)]
    data += b"\x01\x00" + bytes([len(word)]) + word
    i += 1
pieces = [bytes.fromhex(h) for h in ["01000548656c6c6f", "010001000548656c6c6f",
                                     "0100010001000548656c6c6f"]]
ways = [(piece, into) for piece in pieces for into in range(7)]
for m, border in enumerate(range(2**16, len(data) - 2**16, 2**16)):
    piece, into = ways[m % len(ways)]
    data[border - into:border - into + len(piece)] = piece
data += b"x" * 300
with open(sys.argv[1] + "/whole.class", "wb") as f:
    f.write(data)
with open(sys.argv[1] + "/split.class", "wb") as f:
    f.write(data + bytes(2 * 2**20))
PY
"$cli" scan "$work/scan/whole.class" >"$work/scan/whole.jsonl"
"$cli" scan "$work/scan/split.class" >"$work/scan/split.jsonl"
if (($(wc -l <"$work/scan/whole.jsonl") > 100000)) &&
  cmp -s "$work/scan/whole.jsonl" "$work/scan/split.jsonl"; then
  ok
else
  bad "scan of a file searched in chunks: not the lines of the same bytes searched whole"
fi

# --- diff and extract on class-like fixtures ---------------------------------------------------
one="$work/one"
two="$work/two"
small_mod "$one" "$two"
expect "diff" 0 \
  "$(printf '%s\n' "{\"number\":\"1\",\"class\":\"Block.class\",\"first\":\"$one/a/Block.class\",\"second\":\"$two/a/Block.class\"}" \
    "{\"number\":\"2\",\"class\":\"Item.class\",\"first\":\"$one/b/Item.class\",\"second\":\"$two/b/Item.class\"}")" \
  "比对完成，共发现2个更改过的class文件！" -- "$cli" diff "$one" "$two"
expect "extract" 0 "$(printf '%s\n' \
  '{"number":"1","class":"Block.class","one":"Stone","two":"石头"}' \
  '{"number":"2","class":"Block.class","one":"Dirt","two":"泥土"}' \
  '{"number":"3","class":"Item.class","one":"Shield","two":"盾牌"}')" \
  "语言文本已经提取完毕！" -- "$cli" extract "$one" "$two"
expect "extract orients Chinese-first builds" 0 "$(printf '%s\n' \
  '{"number":"1","class":"Block.class","one":"Stone","two":"石头"}' \
  '{"number":"2","class":"Block.class","one":"Dirt","two":"泥土"}' \
  '{"number":"3","class":"Item.class","one":"Shield","two":"盾牌"}')" \
  "*" -- "$cli" extract "$two" "$one"

# --- refusals ---------------------------------------------------------------------------------
expect "same folder" 3 "" "请不要打开同一个文件夹！" -- "$cli" diff "$one" "$one/"
class "$work/three/Extra.class" 'x'
expect "counts differ" 3 "" "class文件数量不同，请确认打开的MOD是否为同一个版本！" -- "$cli" diff "$one" "$work/three"
expect "no class files in one" 3 "" "$(no_class_files "$work/empty")" -- "$cli" extract "$work/empty" "$two"
expect "the other build missing" 1 "" "Cannot open file \"$work/nowhere\". No such file or directory" -- \
  "$cli" diff "$one" "$work/nowhere"
cp -r "$one" "$work/copy"
expect "identical builds extract nothing" 0 "" "语言文本已经提取完毕！" -- "$cli" extract "$one" "$work/copy"
expect "identical builds have nothing to pack" 3 "" "没有内容，请不要点击保存噢！" -- "$cli" pack "$one" "$work/copy" "$work/none.ini"
[[ ! -e "$work/none.ini" ]] && ok || bad "nothing to pack wrote a file"

# --- pack -------------------------------------------------------------------------------------
pack="$work/out/pack.ini"
mkdir -p "$work/out"
expect "pack" 0 "" "语言包保存成功" -- "$cli" pack "$one" "$two" "$pack"
expected_pack=$'[Block.class]\r\nStone=石头\r\nDirt=泥土\r\n[Item.class]\r\nShield=盾牌\r\n'
[[ "$(cat "$pack")" == "${expected_pack%$'\n'}" ]] && ok || bad "pack content: $(cat -A "$pack")"
echo "earlier" >"$pack"
expect "pack refuses to replace" 3 "" "*" -- "$cli" pack "$one" "$two" "$pack"
[[ "$(cat "$pack")" == "earlier" ]] && ok || bad "refused pack changed the file"
expect "pack --overwrite" 0 "" "语言包保存成功" -- "$cli" pack "$one" "$two" "$pack" --overwrite
[[ "$(cat "$pack")" == "${expected_pack%$'\n'}" ]] && ok || bad "overwritten pack content"
[[ "$(ls "$work/out")" == "pack.ini" ]] && ok || bad "temporary files left: $(ls "$work/out")"
expect "pack into missing folder" 1 "" "Unable to write to $work/missing/p.ini"$'\n'"No such file or directory" -- \
  "$cli" pack "$one" "$two" "$work/missing/p.ini"
class "$work/nl1/N.class" $'Line\nbreak' 'Kept'
class "$work/nl2/N.class" 'Other' '保留'
expect "rows left out are counted" 0 "" "$(printf '%s\n' "语言包保存成功" \
  "有1条文本含有换行符、原文含有“=”或以“[”“;”开头，未写入语言包")" -- "$cli" pack "$work/nl1" "$work/nl2" "$work/nl.ini"
# When no row can go into a pack, an existing pack stays as it was, even with --overwrite.
class "$work/nl3/N.class" $'Line\nbreak'
class "$work/nl4/N.class" 'Other'
echo "earlier" >"$work/nl.ini"
expect "pack with every row left out" 3 "" "$(printf '%s\n' \
  "有1条文本含有换行符、原文含有“=”或以“[”“;”开头，未写入语言包" "没有内容，请不要点击保存噢！")" -- \
  "$cli" pack "$work/nl3" "$work/nl4" "$work/nl.ini" --overwrite
[[ "$(cat "$work/nl.ini")" == earlier ]] && ok || bad "a pack with every row left out replaced the file"

# --- output that cannot be written ------------------------------------------------------------
# Each command that prints to stdout, with stdout on a full disk: a failure, with the reason.
expect "list to a full disk" 1 "" "$full_disk" -- "${to_full[@]}" "$cli" list "$tree"
expect "scan to a full disk" 1 "" "$full_disk" -- "${to_full[@]}" "$cli" scan "$work/scan/A.class"
expect "diff to a full disk" 1 "" "比对完成，共发现2个更改过的class文件！"$'\n'"$full_disk" -- \
  "${to_full[@]}" "$cli" diff "$one" "$two"
expect "extract to a full disk" 1 "" "语言文本已经提取完毕！"$'\n'"$full_disk" -- \
  "${to_full[@]}" "$cli" extract "$one" "$two"
expect "help to a full disk" 1 "" "$full_disk" -- "${to_full[@]}" "$cli" --help
expect "command help to a full disk" 1 "" "$full_disk" -- "${to_full[@]}" "$cli" list --help
expect "version to a full disk" 1 "" "$full_disk" -- "${to_full[@]}" "$cli" --version

# --- failures ---------------------------------------------------------------------------------
if [[ "$(id -u)" == 0 ]]; then as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups); else as_user=(); fi
cp -r "$one" "$work/locked-one"
chmod 0 "$work/locked-one/b/Item.class"
expect "unreadable class file" 1 "*" \
  "Cannot open file \"$work/locked-one/b/Item.class\". Permission denied" -- \
  "${as_user[@]}" "$cli" diff "$work/locked-one" "$two"
[[ "$("${as_user[@]}" "$cli" diff "$work/locked-one" "$two" 2>/dev/null | wc -l)" == 1 ]] && ok || bad "rows before the failure"

# --- real classes, compiled here ----------------------------------------------------------------
if command -v javac >/dev/null; then
  javac_mod "$work"
  expect "javac pair pack" 0 "" "语言包保存成功" -- "$cli" pack "$work/mod-en" "$work/mod-zh" "$work/mod.ini"
  # The concatenation's recipe holds the byte 01 in place of the name, so it is no candidate.
  expected_mod=$'[Blocks.class]\r\nStone=石头\r\nGlowing Crystal Ore=发光水晶矿石\r\n[Greeter.class]\r\nRight-click to open=右键打开\r\nNeeds power=需要能量\r\nMagic Workbench=魔法工作台\r\n'
  [[ "$(cat "$work/mod.ini")" == "${expected_mod%$'\n'}" ]] && ok || bad "javac pack content: $(cat -A "$work/mod.ini")"
else
  bad "javac is missing"
fi

summary

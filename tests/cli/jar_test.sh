#!/usr/bin/env bash
# brenvik-cli with jars in the slots: the same results as their unpacked folders, and bad jars.
set -u
cli="${BRENVIK_CLI:?path of brenvik-cli}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"

# jarof FOLDER JAR: packs the folder's whole content (hidden parts and other files included).
jarof() { (cd "$1" && rm -f "$2" && zip -qr -X "$2" .); }

# zipkit ...: Python's zipfile for the jars that zip(1) will not make.
cat >"$work/zipkit.py" <<'PY'
import struct, sys, zipfile

def make(out, *entries):
    """make OUT NAME=TEXT[:stored]...: a jar of those entries, deflated unless ':stored'."""
    with zipfile.ZipFile(out, "w") as z:
        for entry in entries:
            name, _, text = entry.partition("=")
            stored = text.endswith(":stored")
            text = text[: -len(":stored")] if stored else text
            data = bytes.fromhex(text[4:]) if text.startswith("hex:") else text.encode()
            z.writestr(zipfile.ZipInfo(name), data,
                       zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)

def zeros(out, name, mib):
    """zeros OUT NAME MIB: one entry of MIB MiB of zero bytes, deflated as far as zlib goes."""
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr(name, bytes(int(mib) << 20))

def declare(out, name, size):
    """declare OUT NAME SIZE: the inflated size the headers of NAME claim, in both places."""
    data = bytearray(open(out, "rb").read())
    info = zipfile.ZipFile(out).getinfo(name)
    struct.pack_into("<I", data, info.header_offset + 22, int(size))
    central = data.find(b"PK\x01\x02")
    while central >= 0:
        n = struct.unpack_from("<H", data, central + 28)[0]
        if data[central + 46 : central + 46 + n] == name.encode():
            struct.pack_into("<I", data, central + 24, int(size))
        central = data.find(b"PK\x01\x02", central + 1)
    open(out, "wb").write(data)

def zip64(out, folder):
    """zip64 OUT FOLDER: the folder's files, with zip64 sizes, offsets and end record."""
    import os
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 1, 0  # zip64 wherever it can be
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for base, _, files in sorted(os.walk(folder)):
            for f in sorted(files):
                path = os.path.join(base, f)
                with z.open(os.path.relpath(path, folder), "w", force_zip64=True) as entry:
                    entry.write(open(path, "rb").read())

def flip(out, name):
    """flip OUT NAME: inverts the first stored byte of NAME, so its checksum fails."""
    data = bytearray(open(out, "rb").read())
    info = zipfile.ZipFile(out).getinfo(name)
    n, e = struct.unpack_from("<HH", data, info.header_offset + 26)
    data[info.header_offset + 30 + n + e] ^= 0xFF
    open(out, "wb").write(data)

globals()[sys.argv[1]](*sys.argv[2:])
PY
zipkit() { python3 "$work/zipkit.py" "$@"; }

# --- a jar and its own unpacked folder ---------------------------------------------------------
tree="$work/tree"
for f in _z.class a.class B.class UP.CLASS sub/x.class sub/deeper/y.class Sub2/w.class \
         .hidden/h.class note.txt x.class.bak META-INF/MANIFEST.MF; do
  class "$tree/$f" "$f"
done
jarof "$tree" "$work/tree.jar"
expect "list a jar" 0 "$("$cli" list "$tree" | sed "s|$tree/|$work/tree.jar!/|")" "" -- \
  "$cli" list "$work/tree.jar"
mkdir -p "$work/rel"
expect "list cleans a jar path" 0 "$("$cli" list "$work/tree.jar")" "" -- \
  "$cli" list "$work/rel/..//tree.jar"
expect "jar against its unpacked folder" 0 "" "比对完成，共发现0个更改过的class文件！" -- \
  "$cli" diff "$work/tree.jar" "$tree"
zipkit zip64 "$work/tree64.jar" "$tree"
expect "zip64 jar against its unpacked folder" 0 "" "比对完成，共发现0个更改过的class文件！" -- \
  "$cli" diff "$work/tree64.jar" "$tree"
expect "scan an entry" 0 '"sub/x.class"' "" -- "$cli" scan "$work/tree.jar!/sub/x.class"
expect "same jar twice" 3 "" "请不要打开同一个文件夹！" -- "$cli" diff "$work/tree.jar" "$work/tree.jar"
zipkit make "$work/res.jar" "assets/en_us.json={}" ".hidden/A.class=x"
expect "jar without class entries" 3 "" "该文件夹内未找到class文件，请检查后再打开！
No class files in \"$work/res.jar\"" -- "$cli" list "$work/res.jar"
expect "scan of a missing entry" 1 "" \
  "Cannot open file \"$work/tree.jar!/sub/none.class\". No such file or directory" -- \
  "$cli" scan "$work/tree.jar!/sub/none.class"

# --- jar against folder and jar against jar ------------------------------------------------------
one="$work/one"
two="$work/two"
small_mod "$one" "$two"
jarof "$one" "$work/one.jar"
jarof "$two" "$work/two.jar"
expect "diff jar against folder" 0 \
  "$(printf '%s\n' "{\"number\":\"1\",\"class\":\"Block.class\",\"first\":\"$work/one.jar!/a/Block.class\",\"second\":\"$two/a/Block.class\"}" \
    "{\"number\":\"2\",\"class\":\"Item.class\",\"first\":\"$work/one.jar!/b/Item.class\",\"second\":\"$two/b/Item.class\"}")" \
  "比对完成，共发现2个更改过的class文件！" -- "$cli" diff "$work/one.jar" "$two"
folder_extract="$("$cli" extract "$one" "$two" 2>/dev/null)"
[[ -n "$folder_extract" ]] && ok || bad "folders extract nothing"
expect "extract jar against jar" 0 "$folder_extract" "语言文本已经提取完毕！" -- \
  "$cli" extract "$work/one.jar" "$work/two.jar"
expect "extract folder against jar" 0 "$folder_extract" "*" -- "$cli" extract "$one" "$work/two.jar"

# --- a javac-built pair, as jars made by the JDK's jar tool ----------------------------------------
if command -v javac >/dev/null && command -v jar >/dev/null; then
  javac_mod "$work" &&
    jar cf "$work/mod-en.jar" -C "$work/mod-en" . &&
    jar cf "$work/mod-zh.jar" -C "$work/mod-zh" .
  expect "javac pair from folders" 0 "" "语言包保存成功" -- \
    "$cli" pack "$work/mod-en" "$work/mod-zh" "$work/folders.ini"
  expect "javac pair from jars" 0 "" "语言包保存成功" -- \
    "$cli" pack "$work/mod-en.jar" "$work/mod-zh.jar" "$work/jars.ini"
  [[ -s "$work/jars.ini" ]] && cmp -s "$work/folders.ini" "$work/jars.ini" && ok ||
    bad "jar pack differs from folder pack: $(cat -A "$work/jars.ini")"
  expect "javac jars: only the changed classes" 0 "*" "比对完成，共发现2个更改过的class文件！" -- \
    "$cli" diff "$work/mod-en.jar" "$work/mod-zh.jar"
else
  bad "javac or jar is missing"
fi

# --- jars written otherwise than usual: read as unpacking them would -----------------------------
class "$work/same/A.class" 'Alto!'
zipkit make "$work/dup.jar" "A.class=hex:cafebabe0100034f6c64" "A.class=hex:cafebabe00000034010005416c746f21" 2>/dev/null
twice="\"A.class\" is in \"$work/dup.jar\" more than once; the last copy is read"
expect "a name twice: the last copy, with a warning" 0 "\"$work/dup.jar!/A.class\"" "$twice" -- \
  "$cli" list "$work/dup.jar"
expect "a name twice: the warning in every command" 0 "" "$twice"$'\n'"比对完成，共发现0个更改过的class文件！" -- \
  "$cli" diff "$work/dup.jar" "$work/same"
expect "a name twice: scan reads the last copy" 0 '"Alto!"' "$twice" -- "$cli" scan "$work/dup.jar!/A.class"
printf '[A.class]\nAlto!=Hallo!\n' >"$work/dup.ini"
expect "a name twice: check tells it too" 0 \
  "{\"section\":\"A.class\",\"key\":\"Alto!\",\"value\":\"Hallo!\",\"status\":\"applies\",\"classes\":[\"$work/dup.jar!/A.class\"]}" \
  "$twice"$'\n'"1 apply, 0 moved, 0 gone" -- "$cli" check "$work/dup.ini" "$work/dup.jar"
zipkit make "$work/dotted.jar" "./A.class=hex:cafebabe00000034010005416c746f21"
printf '#!/bin/sh\nexec java -jar "$0" "$@"\n' | cat - "$work/dotted.jar" >"$work/script.jar"
expect "a start script before the zip, and a name beginning with ./" 0 "" "比对完成，共发现0个更改过的class文件！" -- \
  "$cli" diff "$work/script.jar" "$work/same"
# A damaged entry of a class that is the same in both builds fails the comparison, as it fails
# the extraction, whatever settles the pair first.
zipkit make "$work/damaged.jar" "A.class=hex:cafebabe010005416c746f21:stored"
zipkit flip "$work/damaged.jar" A.class
expect "damaged entry: diff fails" 1 "" "Cannot read \"A.class\" in \"$work/damaged.jar\": CRC error" -- \
  "$cli" diff "$work/damaged.jar" "$work/same"

# --- jars nested in a build: listed in their place, in a jar build and in a folder build alike ---
class "$work/nest/a/A.class" 'Outer'
class "$work/libsrc/l/B.class" 'Inner'
mkdir -p "$work/nest/META-INF/jars"
jarof "$work/libsrc" "$work/nest/META-INF/jars/lib.jar"
jarof "$work/nest" "$work/nest.jar"
expect "nested jar listed in its place" 0 \
  "$(printf '"%s"\n' "$work/nest.jar!/a/A.class" "$work/nest.jar!/META-INF/jars/lib.jar!/l/B.class")" "" -- \
  "$cli" list "$work/nest.jar"
expect "nested jar in a folder build" 0 \
  "$(printf '"%s"\n' "$work/nest/a/A.class" "$work/nest/META-INF/jars/lib.jar!/l/B.class")" "" -- \
  "$cli" list "$work/nest"
expect "scan in a nested jar" 0 '"Inner"' "" -- \
  "$cli" scan "$work/nest.jar!/META-INF/jars/lib.jar!/l/B.class"
expect "nested jars: jar against its folder" 0 "" "比对完成，共发现0个更改过的class文件！" -- \
  "$cli" diff "$work/nest.jar" "$work/nest"

# --- bad jars: a message naming the jar (and the entry), exit 1, nothing written -------------------
class "$work/other/A.class" 'Other text'
bad_jar() { # NAME MESSAGE: packs the jar $work/NAME.jar against $work/other, expecting MESSAGE
  local name="$1" message="$2" jar="$work/$1.jar"
  expect "bad jar: $name" 1 "" "$message" -- "$cli" pack "$jar" "$work/other" "$work/$name.ini"
  [[ ! -e "$work/$name.ini" ]] && ok || bad "bad jar $name: a pack was written"
}
echo "not a zip" >"$work/notzip.jar"
bad_jar notzip "Cannot read \"$work/notzip.jar\": Not a zip archive"
head -c 40 "$work/one.jar" >"$work/truncated.jar"
bad_jar truncated "Cannot read \"$work/truncated.jar\": Not a zip archive"
zipkit make "$work/checksum.jar" "A.class=hex:cafebabe010005416c746f21:stored"
zipkit flip "$work/checksum.jar" A.class
bad_jar checksum "Cannot read \"A.class\" in \"$work/checksum.jar\": CRC error"
# A damaged entry whose size and checksum both differ from its pair's in the other jar is still
# read through before the pair is called changed: the comparison fails, in every command (diff
# has printed the rows found before it).
zipkit make "$work/late.jar" "A.class=hex:cafebabe010005416c746f21:stored" \
  "B.class=hex:cafebabe010006427261766f21:stored"
zipkit flip "$work/late.jar" B.class
zipkit make "$work/other.jar" "A.class=hex:cafebabe0100054f74686572:stored" \
  "B.class=hex:cafebabe0100025878:stored"
late_error="Cannot read \"B.class\" in \"$work/late.jar\": CRC error"
expect "diff failing on a changed damaged entry" 1 \
  "{\"number\":\"1\",\"class\":\"A.class\",\"first\":\"$work/late.jar!/A.class\",\"second\":\"$work/other.jar!/A.class\"}" \
  "$late_error" -- "$cli" diff "$work/late.jar" "$work/other.jar"
expect "extract failing on a changed damaged entry" 1 "" "$late_error" -- \
  "$cli" extract "$work/late.jar" "$work/other.jar"
expect "pack failing on a changed damaged entry" 1 "" "$late_error" -- \
  "$cli" pack "$work/late.jar" "$work/other.jar" "$work/late.ini"
[[ ! -e "$work/late.ini" ]] && ok || bad "a failing pack wrote a file"
zipkit zeros "$work/ratio.jar" A.class 10
bad_jar ratio "Cannot read \"A.class\" in \"$work/ratio.jar\": the entry would inflate to more than 1000 times its stored size"
zipkit make "$work/huge.jar" "A.class=hex:cafebabe010005416c746f21:stored"
zipkit declare "$work/huge.jar" A.class $((3 << 30))
bad_jar huge "Cannot read \"A.class\" in \"$work/huge.jar\": the entry would inflate to 3221225472 bytes, more than the limit of 1073741824"
zipkit zeros "$work/past.jar" A.class 1
zipkit declare "$work/past.jar" A.class 4096
bad_jar past "Cannot read \"A.class\" in \"$work/past.jar\": the entry inflates past its declared size of 4096 bytes"
zipkit make "$work/dotdot.jar" "A.class=x" "net/../../evil.class=x"
bad_jar dotdot "Cannot read \"net/../../evil.class\" in \"$work/dotdot.jar\": an entry name may not be absolute or contain \"..\""
zipkit make "$work/absolute.jar" "/tmp/evil.class=x" "A.class=x"
bad_jar absolute "Cannot read \"/tmp/evil.class\" in \"$work/absolute.jar\": an entry name may not be absolute or contain \"..\""

summary

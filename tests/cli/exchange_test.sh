#!/usr/bin/env bash
# export and import on the command line: the four formats there and back, and every refusal.
set -u
cli="${BRENVIK_CLI:?path of brenvik-cli}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"

# same NAME FILE1 FILE2: the two files hold the same bytes.
same() {
  if cmp -s "$2" "$3"; then ok; else bad "$1: $2 and $3 differ"; fi
}
# absent NAME FILE: nothing was written at FILE.
absent() {
  if [[ ! -e "$2" ]]; then ok; else bad "$1: $2 was written"; fi
}

# A pack of texts that break formats, every value set; and the same with one entry untranslated.
printf '[net/a/Block.class]\r\nStone=石头\r\nHello, "world"=你好，“世界”\r\n§aGreen %%s=§a绿色 %%s\r\n' >"$work/full.ini"
printf '[Item:1.class]\r\nx=a=b, c\r\n 空格 =\\n not a break\r\n' >>"$work/full.ini"
{ cat "$work/full.ini"; printf '[Todo.class]\r\nLater=\r\n'; } >"$work/pack.ini"

for ext in json csv xlf xliff po; do
  expect "export .$ext" 0 "" "已导出6条文本（其中1条未翻译）" -- "$cli" export "$work/pack.ini" "$work/p.$ext"
  expect "import .$ext" 0 "" "有1条文本未翻译，未写入语言包
语言包保存成功" -- "$cli" import "$work/p.$ext" "$work/back-$ext.ini"
  same "import .$ext gives the pack without its untranslated entry" "$work/full.ini" "$work/back-$ext.ini"
done

printf 'Above=the first section\r\n[A.class]\r\nno equals sign\r\nStone=石头\r\n' >"$work/odd.ini"
expect "export names the pack lines it leaves out" 0 "" "语言包中有2行不是条目，未导出（第1、3行）
已导出1条文本" -- "$cli" export "$work/odd.ini" "$work/odd.csv"

# --- refusals and failures ---------------------------------------------------------------------
expect "export to an unknown extension" 1 "" \
  "Unknown file type \"$work/p.txt\": use .json (ParaTranz), .csv, .xlf or .xliff (XLIFF 1.2), or .po (gettext)" \
  -- "$cli" export "$work/pack.ini" "$work/p.txt"
absent "export to an unknown extension" "$work/p.txt"

printf 'section,original,translation\r\nA.class,ok,好\r\nA.class,"broken,x\r\n' >"$work/bad.csv"
expect "import of a malformed file" 1 "" \
  "Malformed file \"$work/bad.csv\", line 3: a quoted field that is never closed" \
  -- "$cli" import "$work/bad.csv" "$work/bad.ini"
absent "import of a malformed file" "$work/bad.ini"

printf 'section,original,translation\r\nA.class,Stone,石头\r\nA.class,Dirt,泥\xff土\r\n' >"$work/stray.csv"
expect "import of a file with undecodable bytes" 1 "" \
  "$work/stray.csv: line 3: bytes that are not UTF-8 (read as U+FFFD); not written: the pack would keep U+FFFD in their place" \
  -- "$cli" import "$work/stray.csv" "$work/stray.ini"
absent "import of a file with undecodable bytes" "$work/stray.ini"

expect "import of an unknown extension" 1 "" \
  "Unknown file type \"$work/pack.ini\": use .json (ParaTranz), .csv, .xlf or .xliff (XLIFF 1.2), or .po (gettext)" \
  -- "$cli" import "$work/pack.ini" "$work/out.ini"
absent "import of an unknown extension" "$work/out.ini"

expect "import of a missing file" 1 "" "Cannot open file \"$work/none.po\". No such file or directory" \
  -- "$cli" import "$work/none.po" "$work/out.ini"
absent "import of a missing file" "$work/out.ini"

cp "$work/p.csv" "$work/kept.csv"
expect "export over a file without --overwrite" 3 "" "该文件已存在，是否覆盖？
(pass --overwrite to replace $work/p.csv)" -- "$cli" export "$work/full.ini" "$work/p.csv"
same "export over a file without --overwrite leaves it" "$work/kept.csv" "$work/p.csv"
expect "export over a file with --overwrite" 0 "" "已导出5条文本" \
  -- "$cli" export --overwrite "$work/full.ini" "$work/p.csv"

cp "$work/back-po.ini" "$work/kept.ini"
expect "import over a pack without --overwrite" 3 "" "该文件已存在，是否覆盖？
(pass --overwrite to replace $work/back-po.ini)
保存语言包失败" -- "$cli" import "$work/p.csv" "$work/back-po.ini"
same "import over a pack without --overwrite leaves it" "$work/kept.ini" "$work/back-po.ini"

# When no entry can go into a pack, an existing pack stays as it was, even with --overwrite.
printf 'section,original,translation\r\nA.class,a=b,x\r\nA.class,[c,y\r\n' >"$work/unpackable.csv"
expect "import with every entry left out" 3 "" "有2条文本含有换行符、原文含有“=”或以“[”“;”开头，未写入语言包
没有内容，请不要点击保存噢！" -- "$cli" import --overwrite "$work/unpackable.csv" "$work/back-po.ini"
same "import with every entry left out leaves the pack" "$work/kept.ini" "$work/back-po.ini"

# Two exports to the same new file at once: one writes it, the other finds it there.
awk 'BEGIN { printf "[Big.class]\r\n"; for (i = 0; i < 100000; i++) printf "Text number %d=译文%d\r\n", i, i }' \
  >"$work/big.ini"
race "two exports to one new file" 3 "$work/race.json" -- "$cli" export "$work/big.ini" "$work/race.json"

printf '[Todo.class]\r\nLater=\r\nSoon=\r\n' >"$work/todo.ini"
"$cli" export "$work/todo.ini" "$work/todo.po" 2>/dev/null
expect "import of a template with nothing translated" 3 "" "有2条文本未翻译，未写入语言包
没有内容，请不要点击保存噢！" -- "$cli" import "$work/todo.po" "$work/todo-back.ini"
absent "import of a template with nothing translated" "$work/todo-back.ini"

printf '; only a comment\r\n' >"$work/empty.ini"
expect "export of a pack without entries" 3 "" "没有内容，请不要点击保存噢！" \
  -- "$cli" export "$work/empty.ini" "$work/empty.json"
absent "export of a pack without entries" "$work/empty.json"

# --- usage ---------------------------------------------------------------------------------------
expect "export --help" 0 "*" "" -- "$cli" export --help
expect "import --help" 0 "*" "" -- "$cli" import --help
expect "export without OUT" 2 "" "*" -- "$cli" export "$work/pack.ini"
expect "import with an unknown option" 2 "" "brenvik-cli import: unknown option '--all'" \
  -- "$cli" import --all "$work/p.po" "$work/x.ini"

summary

#!/usr/bin/env bash
# Translation problems on the command line: the "problems" member of extract rows, and lint.
set -u
cli="${BRENVIK_CLI:?path of brenvik-cli}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"

# --- extract ----------------------------------------------------------------------------------
class "$work/one/a/Msg.class" 'Hello %s' 'Count: %d' '§aGreen' 'Fine' 'Name: ' '{0} joined'
class "$work/two/a/Msg.class" '你好%s' '数量：%中' '绿色' '好' '名字：' "'{0}' 加入了"
expect "extract marks rows with problems, and only those" 0 "$(printf '%s\n' \
  '{"number":"1","class":"Msg.class","one":"Hello %s","two":"你好%s"}' \
  '{"number":"2","class":"Msg.class","one":"Count: %d","two":"数量：%中","problems":["format"]}' \
  '{"number":"3","class":"Msg.class","one":"§aGreen","two":"绿色","problems":["colour"]}' \
  '{"number":"4","class":"Msg.class","one":"Fine","two":"好"}' \
  '{"number":"5","class":"Msg.class","one":"Name: ","two":"名字：","problems":["blank"]}' \
  "{\"number\":\"6\",\"class\":\"Msg.class\",\"one\":\"{0} joined\",\"two\":\"'{0}' 加入了\",\"problems\":[\"messageformat\"]}")" \
  "语言文本已经提取完毕！" -- "$cli" extract "$work/one" "$work/two"

# --- lint -------------------------------------------------------------------------------------
printf '%s\r\n' '[a/Msg.class]' 'Hello %s=你好%s' 'Count: %d=数量：%中' '§aGreen=绿色' \
  '[b/Other.class]' 'Name: =名字：' "{0} joined='{0}' 加入了" 'Fine=好' \
  '%s of §c%d=§c%d 中的 %s' >"$work/problems.ini"
expect "lint lists the entries with problems" 4 "$(printf '%s\n' \
  '{"section":"a/Msg.class","key":"Count: %d","value":"数量：%中","problems":["format"]}' \
  '{"section":"a/Msg.class","key":"§aGreen","value":"绿色","problems":["colour"]}' \
  '{"section":"b/Other.class","key":"Name: ","value":"名字：","problems":["blank"]}' \
  "{\"section\":\"b/Other.class\",\"key\":\"{0} joined\",\"value\":\"'{0}' 加入了\",\"problems\":[\"messageformat\"]}" \
  '{"section":"b/Other.class","key":"%s of §c%d","value":"§c%d 中的 %s","problems":["format"]}')" \
  "检查了7条译文，其中5条有问题" -- "$cli" lint "$work/problems.ini"

printf '%s\r\n' 'Before=之前' '[a/Msg.class]' 'Hello %s=你好%s' 'stray line' \
  '%1$s of %2$d=%2$d 中的 %1$s' >"$work/clean.ini"
expect "lint of a clean pack" 0 "" "$(printf '%s\n' '语言包中有2行不是条目，未检查（第1、4行）' \
  '检查了2条译文，没有发现问题')" -- "$cli" lint "$work/clean.ini"
: >"$work/empty.ini"
expect "lint of an empty pack" 1 "" "$work/empty.ini: the pack holds no entries (is it a language pack?)" -- \
  "$cli" lint "$work/empty.ini"
expect "lint of a missing pack" 1 "" "*" -- "$cli" lint "$work/missing.ini"
expect "lint to a full disk" 1 "" "检查了7条译文，其中5条有问题"$'\n'"$full_disk" -- \
  "${to_full[@]}" "$cli" lint "$work/problems.ini"
expect "lint needs a pack" 2 "" "*" -- "$cli" lint
expect "lint --help" 0 "*" "" -- "$cli" lint --help

summary

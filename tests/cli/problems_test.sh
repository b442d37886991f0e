#!/usr/bin/env bash
# Translation problems on the command line: the "problems" member of extract rows.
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

summary

#!/usr/bin/env bash
# brenvik-cli.exe under Wine gives what the Linux build gives, command for command, on the same
# builds and packs: output the same but for the paths' form, and packs and exports the same
# bytes. The data reaches Windows' own rules: a folder whose path holds Chinese and passes 260
# characters, a hidden class file, jars, and a pack saved as GB18030.
# Usage: cli_differential_test.sh LINUX_CLI WINDOWS_CLI_EXE
set -uo pipefail
export LC_ALL=C.UTF-8
linux_cli="$1"
windows_exe="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
source "$root/tests/cli/script_support.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
windows() { "$root/tools/windows/wine-run.sh" "$windows_exe" "$@"; }
# The Windows form of a Unix path: Wine's drive Z: is the root.
win_path() { printf 'Z:%s' "${1//\//\\}"; }

# The data, in folders deep enough that the build's paths pass 260 characters (each name within
# the 255 bytes a Linux file system allows).
long="$(printf '很长的文件夹名称很长的文件夹名称很长的文件夹名称/%.0s' $(seq 10))"
data="$work/数据/${long%/}"
javac_mod "$data" >/dev/null
small_mod "$data/one" "$data/two"
class "$data/one/a/.Hidden.class" 'Hidden'
class "$data/two/a/.Hidden.class" '隐藏'
class "$data/one/子文件夹/Chinese.class" 'Chinese name'
class "$data/two/子文件夹/Chinese.class" '中文名'
(cd "$data/mod-en" && zip -qr "$data/mod-en.jar" .)
(cd "$data/mod-zh" && zip -qr "$data/mod-zh.jar" .)
# The next version of the mod: one text reworded, one new.
cp -r "$data/java/en" "$data/java/new"
sed -i -e 's/Glowing Crystal Ore/Glowing Crystal Ores/' \
  -e 's/return id == 0/if (id < 0) return "Nothing here yet";\n    return id == 0/' \
  "$data/java/new/net/example/Blocks.java"
javac -encoding UTF-8 -d "$data/mod-new" "$data/java/new/net/example/"*.java || exit 1
if (( ${#data} + 40 < 260 )); then echo "the data path is too short to test long paths" >&2; exit 1; fi

# Every command's stdout and exit status, and the files it writes, on both builds.
failures=0
compare() { # NAME ARGS... : an argument "@path" is a path, passed in each system's form
  local name="$1"
  shift
  local linux_args=() windows_args=() arg
  for arg in "$@"; do
    if [[ "$arg" == @* ]]; then
      linux_args+=("${arg#@}")
      windows_args+=("$(win_path "${arg#@}")")
    else
      linux_args+=("$arg")
      windows_args+=("$arg")
    fi
  done
  local linux_out windows_out linux_status windows_status
  linux_out="$("$linux_cli" "${linux_args[@]}" 2>"$work/linux.err")"
  linux_status=$?
  windows_out="$(windows "${windows_args[@]}" 2>"$work/windows.err")"
  windows_status=$?
  # Paths come back as given, in the system's form: JSON-escaped "\" becomes "/" again.
  local escaped_root
  escaped_root="$(win_path "$work" | sed 's/\\/\\\\\\\\/g')"
  windows_out="$(printf '%s' "$windows_out" | sed -e "s#${escaped_root}#${work}#g" -e 's#\\\\#/#g')"
  if [[ "$linux_status" != "$windows_status" || "$linux_out" != "$windows_out" ]]; then
    echo "FAIL: $name: status $linux_status (Linux) and $windows_status (Windows)" >&2
    diff <(printf '%s\n' "$linux_out") <(printf '%s\n' "$windows_out") | head -n 20 >&2
    echo "Windows stderr: $(head -c 2000 "$work/windows.err")" >&2
    failures=$((failures + 1))
  fi
  [[ -n "$linux_out" ]] || [[ "$name" == *"(quiet)" ]] || echo "note: $name printed nothing" >&2
}
same_file() { # NAME LINUX_FILE WINDOWS_FILE
  if ! cmp -s "$2" "$3"; then
    echo "FAIL: $1: the files differ" >&2
    cmp "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}

out="$work/out"
mkdir -p "$out/linux" "$out/windows"
for build in one two mod-en mod-zh mod-en.jar; do
  compare "list $build" list "@$data/$build"
done
compare "diff folders" diff "@$data/one" "@$data/two"
compare "diff jars" diff "@$data/mod-en.jar" "@$data/mod-zh.jar"
compare "extract folders" extract "@$data/one" "@$data/two"
compare "extract jars" extract "@$data/mod-en.jar" "@$data/mod-zh.jar"
compare "scan" scan "@$data/mod-en/net/example/Greeter.class"

"$linux_cli" pack "$data/mod-en" "$data/mod-zh" "$out/linux/pack.ini" 2>/dev/null
windows pack "$(win_path "$data/mod-en")" "$(win_path "$data/mod-zh")" "$(win_path "$out/windows/pack.ini")" 2>/dev/null
same_file "pack" "$out/linux/pack.ini" "$out/windows/pack.ini"
pack="$out/linux/pack.ini"
# The same pack as a Chinese Windows editor saves it.
iconv -f UTF-8 -t GB18030 "$pack" >"$out/gb18030.ini"

for p in "$pack" "$out/gb18030.ini"; do
  compare "check $(basename "$p")" check "@$p" "@$data/mod-new"
  compare "todo $(basename "$p")" todo "@$p" "@$data/mod-new"
  compare "todo --all $(basename "$p")" todo "@$p" "@$data/mod-new" --all
  compare "lint $(basename "$p")" lint "@$p"
  rm -f "$out/linux/carried.ini" "$out/windows/carried.ini"
  "$linux_cli" carry "$p" "$data/mod-new" "$out/linux/carried.ini" 2>/dev/null
  windows carry "$(win_path "$p")" "$(win_path "$data/mod-new")" "$(win_path "$out/windows/carried.ini")" 2>/dev/null
  same_file "carry $(basename "$p")" "$out/linux/carried.ini" "$out/windows/carried.ini"
done

for format in json csv xlf po; do
  "$linux_cli" export "$pack" "$out/linux/pack.$format" 2>/dev/null
  windows export "$(win_path "$pack")" "$(win_path "$out/windows/pack.$format")" 2>/dev/null
  same_file "export .$format" "$out/linux/pack.$format" "$out/windows/pack.$format"
  "$linux_cli" import "$out/linux/pack.$format" "$out/linux/imported-$format.ini" 2>/dev/null
  windows import "$(win_path "$out/windows/pack.$format")" "$(win_path "$out/windows/imported-$format.ini")" 2>/dev/null
  same_file "import .$format" "$out/linux/imported-$format.ini" "$out/windows/imported-$format.ini"
done

# A modpack whose jars have Chinese names: one declares its mod, one is known by its file name
# alone, and each has its pack, named after the mod's id.
modpack="$data/整合包"
mkdir -p "$modpack/mods" "$modpack/packs" "$work/stage"
cp -r "$data/mod-en/." "$work/stage/"
(cd "$work/stage" && zip -qr -X "$modpack/mods/矿石工艺-1.2.jar" .)
printf '{"schemaVersion":1,"id":"crystal","name":"水晶","version":"2.0"}' >"$work/stage/fabric.mod.json"
(cd "$work/stage" && zip -qr -X "$modpack/mods/水晶模组.jar" .)
cp "$pack" "$modpack/packs/矿石工艺.ini"
cp "$pack" "$modpack/packs/crystal.ini"
compare "mods with Chinese jar names" mods "@$modpack/mods"
"$linux_cli" modpack "$modpack/packs" "$modpack/mods" "$out/linux/modpack" >/dev/null 2>&1
# Both write into the Windows folder, Windows last: its packs are compared with Linux's after.
compare "modpack with Chinese jar names" modpack "@$modpack/packs" "@$modpack/mods" \
  "@$out/windows/modpack" --overwrite
for id in 矿石工艺 crystal; do
  [[ -s "$out/linux/modpack/$id.ini" ]] || { echo "FAIL: no pack $id.ini" >&2; failures=$((failures + 1)); }
  same_file "modpack $id.ini" "$out/linux/modpack/$id.ini" "$out/windows/modpack/$id.ini"
done

# Refusals: the same exit status, and nothing written.
compare "pack over an existing pack (quiet)" pack "@$data/mod-en" "@$data/mod-zh" "@$pack"
compare "list of a missing folder (quiet)" list "@$data/missing"

if ((failures)); then
  echo "$failures differences between the Linux and the Windows command line" >&2
  exit 1
fi
echo "the Windows command line gives the Linux results"

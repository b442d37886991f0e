# Shared by the command-line test scripts: tallies, the expect check and class-like fixtures.
# The sourcing script sets `work` (a scratch folder) before calling expect.
passed=0
failed=0

ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*" >&2; }

# expect NAME STATUS STDOUT STDERR -- command...: runs the command and compares all three
# ("*" accepts anything). Every command must end within a minute: a hang is a failure too.
expect() {
  local name="$1" status="$2" out="$3" err="$4"
  shift 5
  local got_out got_err got_status
  got_out="$(timeout 60 "$@" 2>"$work/stderr")"
  got_status=$?
  got_err="$(cat "$work/stderr")"
  if [[ "$got_status" != "$status" ]]; then
    bad "$name: status $got_status, expected $status (stderr: $got_err)"
  elif [[ "$out" != "*" && "$got_out" != "$out" ]]; then
    bad "$name: stdout"$'\n'"$got_out"$'\n'"expected"$'\n'"$out"
  elif [[ "$err" != "*" && "$got_err" != "$err" ]]; then
    bad "$name: stderr"$'\n'"$got_err"$'\n'"expected"$'\n'"$err"
  else
    ok
  fi
}

# to_full COMMAND...: the command with its stdout on a full disk, and what it must say then.
to_full=(sh -c '"$0" "$@" >/dev/full')
full_disk=$'Unable to write to standard output\nNo space left on device'

# race NAME ROUNDS OUT -- command...: runs the command twice at once, ROUNDS times, with nothing
# at OUT before each round: of each two, exactly one creates OUT (status 0) and the other is
# refused (status 3).
race() {
  local name="$1" rounds="$2" out="$3" round first second a b
  shift 4
  for ((round = 1; round <= rounds; round++)); do
    rm -f "$out"
    "$@" 2>/dev/null &
    first=$!
    "$@" 2>/dev/null &
    second=$!
    wait "$first"
    a=$?
    wait "$second"
    b=$?
    if [[ "$a $b" != "0 3" && "$a $b" != "3 0" ]]; then
      bad "$name: round $round ended with statuses $a and $b"
      return
    fi
  done
  ok
}

# class NAME STRINGS...: a class-like file holding the strings as constant entries.
class() {
  local file="$1"
  shift
  mkdir -p "$(dirname "$file")"
  {
    printf '\xca\xfe\xba\xbe\x00\x00\x00\x34'
    local s
    for s in "$@"; do
      printf '\x01\x00'"$(printf '\\x%02x' "$(printf '%s' "$s" | wc -c)")"
      printf '%s' "$s"
    done
  } >"$file"
}

# small_mod ONE TWO: two builds of three class-like files; Block and Item differ in their texts,
# Same is the same in both.
small_mod() {
  class "$1/a/Block.class" 'Stone' 'Dirt'
  class "$2/a/Block.class" '石头' '泥土'
  class "$1/a/Same.class" 'Same'
  class "$2/a/Same.class" 'Same'
  class "$1/b/Item.class" 'Sword' 'Shield'
  class "$2/b/Item.class" 'Sword' '盾牌'
}

# javac_mod OUT: compiles a small mod twice, into OUT/mod-en and OUT/mod-zh: Greeter and Blocks
# with their texts in English and in Chinese, and Plain, which has no text and stays the same.
javac_mod() {
  local out="$1" src="$1/java"
  mkdir -p "$src/en/net/example" "$src/zh/net/example"
  cat >"$src/en/net/example/Greeter.java" <<'JAVA'
package net.example;
public class Greeter {
  public static final String TITLE = "Magic Workbench";
  public String greet(String name) { return "Hello, " + name + "!"; }
  public String[] tips() { return new String[] {"Right-click to open", "Needs power"}; }
  public String unchanged() { return "Version"; }
}
JAVA
  cat >"$src/en/net/example/Blocks.java" <<'JAVA'
package net.example;
public class Blocks {
  public static String name(int id) { return id == 0 ? "Stone" : "Glowing Crystal Ore"; }
}
JAVA
  cat >"$src/en/net/example/Plain.java" <<'JAVA'
package net.example;
public class Plain { public int answer() { return 42; } }
JAVA
  sed -e 's/Magic Workbench/魔法工作台/' -e 's/Hello, /你好，/' -e 's/Right-click to open/右键打开/' \
      -e 's/Needs power/需要能量/' "$src/en/net/example/Greeter.java" >"$src/zh/net/example/Greeter.java"
  sed -e 's/"Stone"/"石头"/' -e 's/Glowing Crystal Ore/发光水晶矿石/' \
      "$src/en/net/example/Blocks.java" >"$src/zh/net/example/Blocks.java"
  cp "$src/en/net/example/Plain.java" "$src/zh/net/example/Plain.java"
  javac -encoding UTF-8 -d "$out/mod-en" "$src"/en/net/example/*.java &&
    javac -encoding UTF-8 -d "$out/mod-zh" "$src"/zh/net/example/*.java
}

# summary: the closing tally; the status is non-zero when anything failed.
summary() {
  echo "$passed passed, $failed failed"
  [[ "$failed" == 0 ]]
}

# The command line under test is a Linux build, or a Windows build's brenvik-cli.exe run under
# Wine. Paths reach it, and come back in its messages, in its system's form.
[[ "${BRENVIK_CLI:-}" == *.exe ]] && cli_is_windows=1 || cli_is_windows=
# runnable_cli CLI: a command that runs CLI (for a .exe, a script in $work that starts Wine).
runnable_cli() {
  [[ -z "$cli_is_windows" ]] && { printf '%s' "$1"; return; }
  local wine_run
  wine_run="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/windows" && pwd)/wine-run.sh"
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine_run" "$1" >"$work/cli-under-wine"
  chmod +x "$work/cli-under-wine"
  printf '%s' "$work/cli-under-wine"
}
# cli_path PATH: PATH as the command line under test takes it; Wine's drive Z: is the root.
cli_path() {
  if [[ -n "$cli_is_windows" ]]; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi
}
# shown_path PATH: PATH in its messages, as the product's display rule has it: in the system's
# form, so as given.
shown_path() { cli_path "$1"; }
# json_path PATH: PATH in its JSON lines.
json_path() {
  local shown
  shown="$(shown_path "$1")"
  printf '%s' "${shown//\\/\\\\}"
}

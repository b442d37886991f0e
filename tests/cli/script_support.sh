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

# summary: the closing tally; the status is non-zero when anything failed.
summary() {
  echo "$passed passed, $failed failed"
  [[ "$failed" == 0 ]]
}

#!/usr/bin/env bash
# Two window starts on one library make one process and one window; a start
# on another library opens its own. Runs on its own X server (Xvfb), where
# windows can be counted from outside.
#   singleinstance_test.sh PROGRAM
set -euo pipefail
program=$1
if [ -z "${SINGLEINSTANCE_INNER:-}" ]; then
  SINGLEINSTANCE_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
work=$(mktemp -d)
children=()
# A killed window leaves its lock and socket in the temporary folder (the
# next start on that library clears them); the libraries here are not
# started again, so their files are cleared here.
instance_files() {
  local key
  key=$(printf '%s' "$(realpath -m "$1/.local/share/songtao-library")/数据库.sdb" | sha256sum | cut -c1-24)
  echo "${TMPDIR:-/tmp}/songtao-library-$key" "${TMPDIR:-/tmp}/songtao-library-$key.lock"
}
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
  for home in "$work/a" "$work/b" "$work/c"; do
    # shellcheck disable=SC2046
    rm -f $(instance_files "$home")
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset QT_QPA_PLATFORM XDG_DATA_HOME XDG_CONFIG_HOME

# The program's top-level windows that are shown (the login window).
windows() {
  xwininfo -root -tree | grep -c '"songtao-library"' || true
}
wait_for_windows() {
  for _ in $(seq 150); do [ "$(windows)" -ge "$1" ] && return 0; sleep 0.1; done
  return 1
}
mapped_windows() {
  local count=0 id
  for id in $(xwininfo -root -children | awk '/"songtao-library"/ { print $1 }'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && count=$((count + 1))
  done
  echo "$count"
}

mkdir -p "$work/a" "$work/b"
HOME="$work/a" "$program" 2>"$work/first.err" &
children+=($!)
first=$!
for _ in $(seq 150); do [ "$(mapped_windows)" -ge 1 ] && break; sleep 0.1; done
[ "$(mapped_windows)" -eq 1 ] || fail "the first start shows no window: $(cat "$work/first.err")"

# The second start on the same library asks the first and ends at once.
start=$(date +%s%N)
HOME="$work/a" timeout 20 "$program" 2>"$work/second.err" || fail "the second start ended with $?: $(cat "$work/second.err")"
elapsed=$((($(date +%s%N) - start) / 1000000))
sleep 0.5
kill -0 "$first" || fail "the first window ended"
[ "$(mapped_windows)" -eq 1 ] || fail "$(mapped_windows) windows after the second start"
[ "$(pgrep -c -f "^$program\$" || true)" -eq 1 ] || fail "more than one process runs"

# Another library (another user's data folder) opens a window of its own.
HOME="$work/b" "$program" 2>"$work/third.err" &
children+=($!)
for _ in $(seq 150); do [ "$(mapped_windows)" -ge 2 ] && break; sleep 0.1; done
[ "$(mapped_windows)" -eq 2 ] || fail "the start on another library shows no window: $(cat "$work/third.err")"

# A window that was killed leaves nothing behind that blocks the next start.
kill -9 "$first"
wait "$first" 2>/dev/null || true
HOME="$work/a" "$program" 2>"$work/fourth.err" &
children+=($!)
for _ in $(seq 150); do [ "$(mapped_windows)" -ge 2 ] && break; sleep 0.1; done
[ "$(mapped_windows)" -eq 2 ] || fail "no window after the first was killed: $(cat "$work/fourth.err")"

# Two starts at the same moment on a new library: still one window.
for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
children=()
for _ in $(seq 50); do [ "$(mapped_windows)" -eq 0 ] && break; sleep 0.1; done
mkdir -p "$work/c"
HOME="$work/c" "$program" 2>"$work/race1.err" &
children+=($!)
HOME="$work/c" "$program" 2>"$work/race2.err" &
children+=($!)
alive() {
  local count=0 pid
  for pid in "${children[@]}"; do kill -0 "$pid" 2>/dev/null && count=$((count + 1)); done
  echo "$count"
}
for _ in $(seq 150); do
  [ "$(mapped_windows)" -ge 1 ] && [ "$(alive)" -le 1 ] && break
  sleep 0.1
done
sleep 0.5
[ "$(mapped_windows)" -eq 1 ] || fail "$(mapped_windows) windows after two starts at once"
[ "$(alive)" -eq 1 ] || fail "$(alive) processes after two starts at once"
echo "single instance ok: the second start ended after ${elapsed} ms"

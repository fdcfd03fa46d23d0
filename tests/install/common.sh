# What the install checks share, sourced by each: a temporary folder of their own, removed with
# the game they started, their failures and their waits.
#   . common.sh NAME PROGRAM    (PROGRAM: where the game the check starts lies, under $tmp)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
started_program=$tmp/$2
pid=
cleanup() {
  # Only the game this check started, while it is still that game.
  if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$started_program" ]; then
    kill -KILL "$pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Polls a condition for up to a minute: the machine may be busy.
eventually() {
  local i
  for ((i = 0; i < 600; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Whether the game of $pid is ready to quit on SIGTERM, as at a logout: SIGTERM is bit 15 of the
# mask of the signals it catches.
catches_term() {
  local mask
  mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (((0x$mask >> 14) & 1))
}

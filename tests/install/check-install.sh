#!/usr/bin/env bash
# `make install` and `make uninstall` of the build under test, into temporary prefixes:
#  - the desktop entry passes desktop-file-validate and starts the installed program, whose icon
#    is there at every size it is said to be;
#  - that program, started from another folder, runs with the plug-in of the prefix;
#  - uninstalling leaves no file or folder of the install behind, and nothing that was there
#    before goes, even from a build folder that never saw the install (a fresh clone) or with a
#    list that names files outside the prefix.
#   check-install.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorril-install.XXXXXX")
pid=
cleanup() {
  # Only the program this script started, while it is still that program.
  if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$tmp/prefix/bin/quorril" ]; then
    kill -KILL "$pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
run_make() { make -s --no-print-directory -C "$src" JOBS=2 "$@"; }

# Polls a condition for up to a minute: the machine may be busy.
eventually() {
  local i
  for ((i = 0; i < 600; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# ---- An install into a prefix of its own -------------------------------------------------------
prefix=$tmp/prefix
run_make install BUILD="$build" PREFIX="$prefix" >"$tmp/install.log" 2>&1 || {
  cat "$tmp/install.log" >&2
  fail "make install PREFIX=$prefix"
  exit 1
}

entry=$prefix/share/applications/quorril.desktop
if [ ! -f "$entry" ]; then
  fail "no desktop entry at $entry"
else
  report=$(desktop-file-validate "$entry" 2>&1)
  [ $? -eq 0 ] && [ -z "$report" ] || fail "desktop-file-validate: $report"
fi
key() { sed -n "s/^$1=//p" "$entry" 2>/dev/null; }
[ "$(key Icon)" = quorril ] || fail "the entry's icon is '$(key Icon)', not quorril"

# Each PNG's header: its signature, then IHDR's width and height, and colour type 6 (with alpha).
for size in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/quorril.png
  read -r -a b < <(od -An -v -tu1 -N26 "$png" 2>/dev/null | tr '\n' ' ')
  if [ "${#b[@]}" -ne 26 ] || [ "${b[*]:0:8}" != "137 80 78 71 13 10 26 10" ]; then
    fail "$png is not a PNG"
    continue
  fi
  width=$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))
  height=$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
  [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] || fail "$png is ${width}x${height}"
  [ "${b[25]}" -eq 6 ] || fail "$png has no alpha channel (colour type ${b[25]})"
done

# The program as the menu starts it, from another folder, with its preferences in a folder of
# the test's own.
exec_line=$(key Exec)
[ "$exec_line" = "$prefix/bin/quorril" ] || fail "the entry starts '$exec_line', not $prefix/bin/quorril"
mkdir -p "$tmp/elsewhere" "$tmp/config"
if [ -x "$exec_line" ]; then
  (cd "$tmp/elsewhere" && XDG_CONFIG_HOME=$tmp/config exec "$exec_line") >"$tmp/run.log" 2>&1 &
  pid=$!
  plugin=$prefix/lib/quorril/libBonjour.so
  maps_plugin() { grep -qF " $plugin" "/proc/$pid/maps" 2>/dev/null; }
  # SIGTERM is bit 15 of the mask of caught signals: the program quits on it as at a logout.
  catches_term() {
    local mask
    mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status" 2>/dev/null)
    [ -n "$mask" ] && (((0x$mask >> 14) & 1))
  }
  eventually maps_plugin || fail "the installed program did not load $plugin"
  if eventually catches_term; then
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the installed program ended with status $status"
  else
    fail "the installed program never got ready to quit"
  fi
  [ "$failed" -eq 0 ] || cat "$tmp/run.log" >&2
else
  fail "$exec_line is not a program"
fi

run_make uninstall PREFIX="$prefix" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall PREFIX=$prefix: $(cat "$tmp/uninstall.log")"
# The prefix was made by the install too.
[ ! -e "$prefix" ] || fail "make uninstall left behind: $(find "$prefix")"

# ---- A prefix shared with other programs, installed over twice, uninstalled from a fresh clone ----
shared=$tmp/shared
mkdir -p "$shared/bin" "$shared/share/applications" "$shared/share/icons/hicolor/48x48/apps"
touch "$shared/share/applications/other.desktop" "$shared/share/icons/hicolor/48x48/apps/other.png"
tree() { (cd "$shared" && find . | sort); }
before=$(tree)
for round in 1 2; do
  run_make install BUILD="$build" PREFIX="$shared" >"$tmp/install.log" 2>&1 || fail "make install PREFIX=$shared, round $round: $(cat "$tmp/install.log")"
done
[ -f "$shared/bin/quorril" ] || fail "nothing installed into $shared"
# Lines no install writes, pointing out of the prefix: the uninstall leaves them alone.
touch "$tmp/victim"
printf '%s\n' ../victim "$tmp/victim" share/../../victim 'share/../..' >>"$shared/lib/quorril/install_manifest.txt"
run_make uninstall BUILD="$tmp/fresh-clone/build" PREFIX="$shared" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall PREFIX=$shared: $(cat "$tmp/uninstall.log")"
after=$(tree)
[ -f "$tmp/victim" ] || fail "make uninstall removed a file outside its prefix"
[ "$before" = "$after" ] || fail "make uninstall did not give the shared prefix back as it was: $(diff <(echo "$before") <(echo "$after"))"

exit "$failed"

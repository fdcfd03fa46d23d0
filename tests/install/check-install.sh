#!/usr/bin/env bash
# `make install` and `make uninstall` of the build under test, into temporary prefixes:
#  - the desktop entry passes desktop-file-validate and starts the installed program, whose icon
#    is there at every size it is said to be; every user can read all of it, whatever the umask;
#  - that program, started from another folder, runs with the plug-in of the prefix;
#  - uninstalling leaves no file or folder of the install behind, and nothing that was there
#    before goes, even from a build folder that never saw the install (a fresh clone), with a
#    list that names files outside the prefix, after an install that stopped halfway, or through
#    a folder of the prefix that is a link out of it;
#  - root's install and uninstall (sudo) over an ordinary user's build leave that build the
#    user's, file for file, and the user's own install and uninstall work after them.
#   check-install.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorril-install.XXXXXX")
pid=
owner_back=
cleanup() {
  # Only the program this script started, while it is still that program.
  if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$tmp/prefix/bin/quorril" ]; then
    kill -KILL "$pid" 2>/dev/null
  fi
  # The build under test, given back to its owner (see lend).
  [ -z "$owner_back" ] || give_back
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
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
# Under a private umask, which sudo keeps: what the install makes is open to every user all the
# same, as a prefix shared by all of them needs.
prefix=$tmp/prefix
(umask 077 && run_make install BUILD="$build" PREFIX="$prefix") >"$tmp/install.log" 2>&1 || {
  cat "$tmp/install.log" >&2
  fail "make install PREFIX=$prefix"
  exit 1
}
closed=$(find "$prefix" \( -type d ! -perm -0755 \) -o \( ! -type d ! -perm -0444 \) | head -n 5)
[ -z "$closed" ] || fail "make install under umask 077 made what other users cannot read: $closed"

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
# Every name under a folder, to compare before and after.
listing() { (cd "$1" && find . | sort); }
before=$(listing "$shared")
for round in 1 2; do
  run_make install BUILD="$build" PREFIX="$shared" >"$tmp/install.log" 2>&1 || fail "make install PREFIX=$shared, round $round: $(cat "$tmp/install.log")"
done
[ -f "$shared/bin/quorril" ] || fail "nothing installed into $shared"
# Lines no install writes, pointing out of the prefix: the uninstall leaves them alone.
touch "$tmp/victim"
printf '%s\n' ../victim "$tmp/victim" share/../../victim 'share/../..' >>"$shared/lib/quorril/install_manifest.txt"
run_make uninstall BUILD="$tmp/fresh-clone/build" PREFIX="$shared" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall PREFIX=$shared: $(cat "$tmp/uninstall.log")"
after=$(listing "$shared")
[ -f "$tmp/victim" ] || fail "make uninstall removed a file outside its prefix"
[ "$before" = "$after" ] || fail "make uninstall did not give the shared prefix back as it was: $(diff <(echo "$before") <(echo "$after"))"

# ---- An install stopped halfway: a file where one of its folders must go ----------------------
halfway=$tmp/halfway
mkdir -p "$halfway/share/icons/hicolor"
touch "$halfway/share/icons/hicolor/48x48"
before=$(listing "$halfway")
if run_make install BUILD="$build" PREFIX="$halfway" >"$tmp/install.log" 2>&1; then
  fail "make install PREFIX=$halfway went through a file in the way of its icons"
fi
[ -f "$halfway/bin/quorril" ] || fail "the install stopped before the program, not halfway: $(cat "$tmp/install.log")"
run_make uninstall PREFIX="$halfway" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall PREFIX=$halfway: $(cat "$tmp/uninstall.log")"
after=$(listing "$halfway")
[ "$before" = "$after" ] || fail "make uninstall after an install stopped halfway left: $(diff <(echo "$before") <(echo "$after"))"

# ---- A prefix reached through a link, whose share folder is a link out of it ------------------
# The install goes through both; the uninstall takes away what lies in the prefix itself, and
# nothing from the folder its share leads to.
mkdir -p "$tmp/real-prefix" "$tmp/outside"
touch "$tmp/outside/other.txt"
ln -s ../outside "$tmp/real-prefix/share"
ln -s real-prefix "$tmp/linked-prefix"
before=$(listing "$tmp/real-prefix")
run_make install BUILD="$build" PREFIX="$tmp/linked-prefix" >"$tmp/install.log" 2>&1 || fail "make install PREFIX=$tmp/linked-prefix: $(cat "$tmp/install.log")"
[ -f "$tmp/outside/applications/quorril.desktop" ] || fail "the install did not go through the prefix's share link"
outside=$(listing "$tmp/outside")
run_make uninstall PREFIX="$tmp/linked-prefix" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall PREFIX=$tmp/linked-prefix: $(cat "$tmp/uninstall.log")"
after=$(listing "$tmp/outside")
[ "$outside" = "$after" ] || fail "make uninstall removed files outside its prefix, through its share link: $(diff <(echo "$outside") <(echo "$after"))"
after=$(listing "$tmp/real-prefix")
[ "$before" = "$after" ] || fail "make uninstall through a linked prefix left: $(diff <(echo "$before") <(echo "$after"))"

# ---- An ordinary user's build, installed and uninstalled by root (sudo), then by that user ----
# The build under test is lent for this case to an id of no account (setpriv needs none), and
# given back after it however this script ends. Root, which runs the other tests meanwhile, reads
# and writes it all the same; what they write (their own folders, ctest's records) is not the
# install's, and is given back with the rest.
owned_by_other() {
  find "$build" \( -path "$build/Testing" -o -path "$build/tests" -o -path "$build/bench" \) -prune -o \
    ! -uid "$user" -print | head -n 5
}
as_user() { setpriv --reuid="$user" --regid="$user" --clear-groups env HOME="$tmp/home" TMPDIR="$tmp/home" "$@"; }
lend() {
  owner_back=$owner
  # Should this script be killed outright (ctest's timeout kills the whole tree), a process out of
  # its group and session gives the build back: it waits on a pipe that only this script's tree
  # writes to, and chowns unless told the build is back.
  exec {guard}> >(cd / && exec setsid -f sh -c 'read -r _ || chown -R "$1" "$2"' sh "$owner_back" "$build")
  chown -R "$user:$user" "$build"
}
give_back() {
  [ -n "$owner_back" ] || return 0
  chown -R "$owner_back" "$build"
  echo back >&"$guard"
  exec {guard}>&-
  owner_back=
}
user=
for ((id = 61000; id < 61100; id++)); do
  if ! getent passwd "$id" >/dev/null && ! getent group "$id" >/dev/null; then
    user=$id
    break
  fi
done
owner=$(stat -c %u:%g -- "$build")
skip="check-install: skipped root's install over an ordinary user's build"
if [ "$(id -u)" -ne 0 ]; then
  echo "$skip: not root (the suite's run as root covers it)"
elif [ -z "$user" ]; then
  fail "no free user id to lend the build to"
elif ! setpriv --reuid="$user" --regid="$user" --clear-groups true 2>/dev/null; then
  echo "$skip: no other id to take here (the root of a user namespace; the suite's run as root covers it)"
elif mixed=$(find "$build" \( ! -uid "${owner%:*}" -o ! -gid "${owner#*:}" \) -print -quit) && [ -n "$mixed" ]; then
  echo "$skip: $build has files of more than one owner ($mixed), it could not be given back as it is"
elif ! as_user sh -c 'test -r "$1/Makefile" && test -x "$1/scripts/uninstall.sh"' sh "$src"; then
  echo "$skip: an ordinary user cannot read $src (a folder above it is closed to others)"
else
  chmod 0711 "$tmp"
  mkdir "$tmp/home"
  chown "$user:$user" "$tmp/home"
  lend
  # As `make run` leaves a build: no record of an install in it, and the compiler's notes of what
  # each object depends on not yet gathered (the next build gathers them, in files of its own).
  rm -rf "$build/install_manifest.txt" "$build/desktop/install"
  find "$build" \( -path "$build/tests" -o -path "$build/bench" \) -prune -o -name '*.o.d' -exec touch {} +
  system=$tmp/system
  run_make install BUILD="$build" PREFIX="$system" >"$tmp/install.log" 2>&1 || fail "root's make install PREFIX=$system: $(cat "$tmp/install.log")"
  [ -f "$system/bin/quorril" ] || fail "root's make install put nothing into $system"
  run_make uninstall PREFIX="$system" >"$tmp/uninstall.log" 2>&1 || fail "root's make uninstall PREFIX=$system: $(cat "$tmp/uninstall.log")"
  [ ! -e "$system" ] || fail "root's make uninstall left behind: $(find "$system")"
  left=$(owned_by_other)
  [ -z "$left" ] || fail "root's make install and uninstall left files of their own in the user's build: $left"
  own=$tmp/home/.local
  as_user make -s --no-print-directory -C "$src" JOBS=2 install BUILD="$build" >"$tmp/install.log" 2>&1 ||
    fail "the user's make install after root's: $(cat "$tmp/install.log")"
  [ -f "$own/bin/quorril" ] || fail "the user's make install put nothing into $own"
  as_user make -s --no-print-directory -C "$src" uninstall >"$tmp/uninstall.log" 2>&1 ||
    fail "the user's make uninstall after root's: $(cat "$tmp/uninstall.log")"
  [ ! -e "$own" ] || fail "the user's make uninstall left behind: $(find "$own")"
  left=$(owned_by_other)
  [ -z "$left" ] || fail "files of another owner in the user's build after the user's install: $left"
  give_back
fi

exit "$failed"

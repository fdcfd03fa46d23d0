#!/usr/bin/env bash
# `make install PREFIX=...` of this very build and `make uninstall`, as a player runs them, into
# temporary prefixes:
#  - the desktop entry passes desktop-file-validate and starts the installed program, whose icon
#    is there at every size it is said to be; every user can read all of it, whatever the umask;
#  - that program, started from another folder, runs with the plug-in of the prefix;
#  - with no PREFIX, root's install and uninstall work under the system's prefix, anyone else's
#    under ~/.local; an empty, a relative PREFIX and the root folder are refused, with one line;
#  - uninstalling leaves no file or folder of the install behind, and nothing that was there
#    before goes, even from a build folder that never saw the install (a fresh clone), after an
#    install that failed or was stopped while it wrote its list, or with a list of CRLF lines;
#  - what it cannot take away (a file through a folder of the prefix that links out of it, a line
#    no install wrote) stays named in the list, and it fails;
#  - an install that fails leaves nothing in the temporary folder.
# Root's make in an ordinary user's clone is check-install-root.sh's.
#   check-install.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
. "$(dirname "$0")/common.sh" quorril-install prefix/bin/quorril
# Make as a player types it, whatever PREFIX this script's caller has in its environment.
run_make() { env -u PREFIX make -s --no-print-directory -C "$src" JOBS=2 "$@"; }
# The files of the install's own making go straight into their folders: a temporary folder of the
# test's own, which must stay empty.
export TMPDIR=$tmp/tmpdir
tmpdir_fresh() { rm -rf "$TMPDIR" && mkdir "$TMPDIR"; }
tmpdir_empty() {
  local left
  left=$(ls -A "$TMPDIR")
  [ -z "$left" ] || fail "$1 left in the temporary folder: $left"
}
tmpdir_fresh

# Every name under a folder, to compare before and after.
listing() { (cd "$1" && find . | sort); }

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
# the test's own, in a network of its own: the game it hosts at start-up takes port 1234 there,
# so no other test's port is in its way, nor is it in theirs.
exec_line=$(key Exec)
[ "$exec_line" = "$prefix/bin/quorril" ] || fail "the entry starts '$exec_line', not $prefix/bin/quorril"
mkdir -p "$tmp/elsewhere" "$tmp/config"
if [ -x "$exec_line" ]; then
  (cd "$tmp/elsewhere" && XDG_CONFIG_HOME=$tmp/config exec "$src/scripts/loopback-only.sh" "$exec_line") >"$tmp/run.log" 2>&1 &
  pid=$!
  plugin=$prefix/lib/quorril/libBonjour.so
  maps_plugin() { grep -qF " $plugin" "/proc/$pid/maps" 2>/dev/null; }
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

# ---- No PREFIX: the system's prefix for root (sudo), ~/.local for anyone else -------------------
# The system's prefix is one of the test's own here (SYSTEM_PREFIX), as the home folder is.
system=$tmp/system
home=$tmp/home
mkdir "$home"
if [ "$(id -u)" -eq 0 ]; then expected=$system; else expected=$home/.local; fi
HOME=$home run_make install BUILD="$build" SYSTEM_PREFIX="$system" >"$tmp/install.log" 2>&1 ||
  fail "make install with no PREFIX: $(cat "$tmp/install.log")"
[ -f "$expected/bin/quorril" ] || fail "make install with no PREFIX, as user $(id -u), put nothing into $expected"
HOME=$home run_make uninstall SYSTEM_PREFIX="$system" >"$tmp/uninstall.log" 2>&1 ||
  fail "make uninstall with no PREFIX: $(cat "$tmp/uninstall.log")"
left=$(find "$system" "$home" -mindepth 1 2>/dev/null)
[ -z "$left" ] || fail "make install and uninstall with no PREFIX, as user $(id -u), left: $left"
rm -rf "$system" "$home"

# ---- A PREFIX that names no folder of its own: one line, and nothing written ----------------------
# Should one be taken, what it writes lands under DESTDIR, a folder of the test's own.
mkdir "$tmp/destdir"
for bad in "" relative/prefix / /usr/..; do
  for target in install uninstall; do
    out=$(DESTDIR=$tmp/destdir run_make "$target" BUILD="$build" PREFIX="$bad" 2>&1)
    status=$?
    lines=$(printf '%s\n' "$out" | wc -l)
    if [ "$status" -eq 0 ] || [ "$lines" -ne 1 ] || [[ $out != *PREFIX* ]]; then
      fail "make $target PREFIX='$bad' gave status $status and not one line about PREFIX: $out"
    fi
  done
  written=$(find "$tmp/destdir" -mindepth 1)
  [ -z "$written" ] || fail "make install PREFIX='$bad' wrote: $written"
  rm -rf "$tmp/destdir" && mkdir "$tmp/destdir"
done

# ---- A prefix shared with other programs, installed over twice, uninstalled from a fresh clone ----
shared=$tmp/shared
mkdir -p "$shared/bin" "$shared/share/applications" "$shared/share/icons/hicolor/48x48/apps"
touch "$shared/share/applications/other.desktop" "$shared/share/icons/hicolor/48x48/apps/other.png"
before=$(listing "$shared")
for round in 1 2; do
  run_make install BUILD="$build" PREFIX="$shared" >"$tmp/install.log" 2>&1 || fail "make install PREFIX=$shared, round $round: $(cat "$tmp/install.log")"
done
[ -f "$shared/bin/quorril" ] || fail "nothing installed into $shared"
# Lines no install writes, pointing out of the prefix: the uninstall leaves them alone, and they
# stay in the list, which the uninstall keeps; once they are taken out of it, the next uninstall
# gives the prefix back as it was.
list=$shared/lib/quorril/install_manifest.txt
touch "$tmp/victim"
odd=(../victim "$tmp/victim" share/../../victim 'share/../..')
printf '%s\n' "${odd[@]}" >>"$list"
if run_make uninstall BUILD="$tmp/fresh-clone/build" PREFIX="$shared" >"$tmp/uninstall.log" 2>&1; then
  fail "make uninstall PREFIX=$shared succeeded with lines it left alone in its list"
fi
[ -f "$tmp/victim" ] || fail "make uninstall removed a file outside its prefix"
kept=$(grep -v '/$' "$list" 2>/dev/null | grep -vxF lib/quorril/install_manifest.txt)
[ "$kept" = "$(printf '%s\n' "${odd[@]}" | LC_ALL=C sort)" ] || fail "the list kept by make uninstall PREFIX=$shared names: $kept"
grep -qF "not a name this install wrote" "$tmp/uninstall.log" || fail "make uninstall did not say what it left alone: $(cat "$tmp/uninstall.log")"
grep -vxF -f <(printf '%s\n' "${odd[@]}") "$list" >"$tmp/list" && cat "$tmp/list" >"$list"
run_make uninstall PREFIX="$shared" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall PREFIX=$shared, again: $(cat "$tmp/uninstall.log")"
after=$(listing "$shared")
[ "$before" = "$after" ] || fail "make uninstall did not give the shared prefix back as it was: $(diff <(echo "$before") <(echo "$after"))"

# ---- Installs that fail: a file where a folder must go ----------------------------------------
# In the way of the icons, the install stops halfway (the program is in); in the way of the desktop
# entry, at its very end. The list written first takes all of it away, and no temporary folder
# is left.
for obstacle in share/icons/hicolor/48x48 share/applications; do
  halfway=$tmp/halfway
  mkdir -p "$halfway/$(dirname "$obstacle")"
  touch "$halfway/$obstacle"
  before=$(listing "$halfway")
  tmpdir_fresh
  if run_make install BUILD="$build" PREFIX="$halfway" >"$tmp/install.log" 2>&1; then
    fail "make install PREFIX=$halfway went through a file at $obstacle"
  fi
  [ -f "$halfway/bin/quorril" ] || fail "the install stopped before the program, not halfway: $(cat "$tmp/install.log")"
  tmpdir_empty "make install stopped by a file at $obstacle"
  run_make uninstall PREFIX="$halfway" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall PREFIX=$halfway: $(cat "$tmp/uninstall.log")"
  after=$(listing "$halfway")
  [ "$before" = "$after" ] || fail "make uninstall after an install stopped by a file at $obstacle left: $(diff <(echo "$before") <(echo "$after"))"
  rm -rf "$halfway"
done

# ---- An install stopped while it writes its list ----------------------------------------------
# Installed over an earlier install, and killed at its first write (a file size limit of 0: the
# kernel ends it with SIGXFSZ there), which is the list's: the earlier list stays whole, no
# temporary folder is left, and the uninstall takes everything away (what the stopped write left
# beside the list too).
stopped=$tmp/stopped
run_make install BUILD="$build" PREFIX="$stopped" >"$tmp/install.log" 2>&1 || fail "make install PREFIX=$stopped: $(cat "$tmp/install.log")"
list=$stopped/lib/quorril/install_manifest.txt
earlier=$(cat "$list")
# The install step of make install, alone: the build before it writes files of its own.
tmpdir_fresh
(ulimit -f 0 && exec cmake -DCMAKE_INSTALL_PREFIX="$stopped" -P "$build/desktop/cmake_install.cmake") 2>&1 | cat >"$tmp/install.log"
[ "${PIPESTATUS[0]}" -ne 0 ] || fail "the install under a file size limit of 0 was not stopped: $(cat "$tmp/install.log")"
[ "$(cat "$list" 2>/dev/null)" = "$earlier" ] || fail "the install stopped while it wrote its list lost the earlier one: $(cat "$list" 2>&1)"
tmpdir_empty "the install stopped while it wrote its list"
run_make uninstall PREFIX="$stopped" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall PREFIX=$stopped: $(cat "$tmp/uninstall.log")"
[ ! -e "$stopped" ] || fail "make uninstall after an install stopped while it wrote its list left: $(find "$stopped")"

# ---- An install over an earlier one on a disk that is full --------------------------------------
# A small disk of its own (a tmpfs, in a mount namespace of its own), filled up after the first
# install: the write of the new list fails, and may do so without a word at its close, leaving a
# short file; that never replaces the earlier list. Once there is room again, the uninstall takes
# everything away.
full_disk() {
  local disk=$1 earlier size
  # Room for the program and its plug-in, with 4 MB to spare for the rest.
  size=$(du -kc "$build/quorril" "$build/libBonjour.so" | tail -n 1 | cut -f1)
  mount -t tmpfs -o size=$((size + 4096))k,mode=0755 quorril-full "$disk" || { echo "FAIL: no tmpfs at $disk"; return 1; }
  run_make install BUILD="$build" PREFIX="$disk" >"$tmp/install.log" 2>&1 ||
    { echo "FAIL: make install PREFIX=$disk: $(cat "$tmp/install.log")"; return 1; }
  earlier=$(cat "$disk/lib/quorril/install_manifest.txt")
  dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null
  run_make install BUILD="$build" PREFIX="$disk" >"$tmp/install.log" 2>&1
  [ "$(cat "$disk/lib/quorril/install_manifest.txt" 2>&1)" = "$earlier" ] ||
    echo "FAIL: the install on a full disk did not keep the earlier list: $(cat -A "$disk/lib/quorril/install_manifest.txt" 2>&1)"
  rm "$disk/filler"
  run_make uninstall PREFIX="$disk" >"$tmp/uninstall.log" 2>&1 ||
    echo "FAIL: make uninstall PREFIX=$disk after an install on a full disk: $(cat "$tmp/uninstall.log")"
  [ -z "$(ls -A "$disk")" ] || echo "FAIL: make uninstall after an install on a full disk left: $(find "$disk")"
}
mkdir "$tmp/full"
if unshare -m sh -c 'mount -t tmpfs quorril-full "$1"' sh "$tmp/full" 2>/dev/null; then
  tmpdir_fresh
  report=$(export src build tmp TMPDIR && unshare -m bash -c "$(declare -f run_make full_disk)"'; full_disk "$1"' bash "$tmp/full" 2>&1)
  [ -z "$report" ] || fail "${report#FAIL: }"
  tmpdir_empty "the install on a full disk"
else
  echo "check-install: skipped the full disk: no tmpfs can be mounted in a mount namespace here"
fi

# ---- A list with CRLF line ends (edited on another system) -------------------------------------
# Read by the install over it, which writes it again with plain line ends, and by the uninstall.
crlf=$tmp/crlf
run_make install BUILD="$build" PREFIX="$crlf" >"$tmp/install.log" 2>&1 || fail "make install PREFIX=$crlf: $(cat "$tmp/install.log")"
list=$crlf/lib/quorril/install_manifest.txt
plain=$(cat "$list")
sed -i 's/$/\r/' "$list"
run_make install BUILD="$build" PREFIX="$crlf" >"$tmp/install.log" 2>&1 || fail "make install over a CRLF list: $(cat "$tmp/install.log")"
[ "$(cat "$list")" = "$plain" ] || fail "make install over a CRLF list wrote: $(cat -A "$list")"
sed -i 's/$/\r/' "$list"
run_make uninstall PREFIX="$crlf" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall with a CRLF list: $(cat "$tmp/uninstall.log")"
[ ! -e "$crlf" ] || fail "make uninstall with a CRLF list left: $(find "$crlf")"

# ---- A prefix reached through a link, whose share folder is a link out of it ------------------
# The install goes through both; the uninstall takes away what lies in the prefix itself, and
# nothing from the folder its share leads to: it says so and fails, and its list, kept, names just
# what is left. Once that is gone, the next uninstall takes the list away too.
mkdir -p "$tmp/real-prefix" "$tmp/outside"
touch "$tmp/outside/other.txt"
ln -s ../outside "$tmp/real-prefix/share"
ln -s real-prefix "$tmp/linked-prefix"
before=$(listing "$tmp/real-prefix")
outside=$(listing "$tmp/outside")
run_make install BUILD="$build" PREFIX="$tmp/linked-prefix" >"$tmp/install.log" 2>&1 || fail "make install PREFIX=$tmp/linked-prefix: $(cat "$tmp/install.log")"
[ -f "$tmp/outside/applications/quorril.desktop" ] || fail "the install did not go through the prefix's share link"
installed=$(cd "$tmp/outside" && find . -type f -name 'quorril*' | sed 's|^\./|share/|' | LC_ALL=C sort)
installed_outside=$(listing "$tmp/outside")
if run_make uninstall PREFIX="$tmp/linked-prefix" >"$tmp/uninstall.log" 2>&1; then
  fail "make uninstall PREFIX=$tmp/linked-prefix succeeded, leaving what lies through its share link"
fi
grep -qF "lies outside" "$tmp/uninstall.log" || fail "make uninstall did not say what it left: $(cat "$tmp/uninstall.log")"
after=$(listing "$tmp/outside")
[ "$installed_outside" = "$after" ] || fail "make uninstall removed files outside its prefix, through its share link: $(diff <(echo "$installed_outside") <(echo "$after"))"
list=$tmp/real-prefix/lib/quorril/install_manifest.txt
kept=$(grep -v '/$' "$list" 2>/dev/null | grep -vxF lib/quorril/install_manifest.txt)
[ "$kept" = "$installed" ] || fail "the list kept by make uninstall names: $kept; what is left: $installed"
[ ! -e "$tmp/real-prefix/bin/quorril" ] || fail "make uninstall through a linked prefix left its program"
(cd "$tmp/outside" && rm -f ${installed//share\//} && find . -depth -mindepth 1 -type d -empty -delete)
run_make uninstall PREFIX="$tmp/linked-prefix" >"$tmp/uninstall.log" 2>&1 || fail "make uninstall PREFIX=$tmp/linked-prefix, again: $(cat "$tmp/uninstall.log")"
after=$(listing "$tmp/real-prefix")
[ "$before" = "$after" ] || fail "make uninstall through a linked prefix left: $(diff <(echo "$before") <(echo "$after"))"
after=$(listing "$tmp/outside")
[ "$outside" = "$after" ] || fail "the folder the share link leads to is not as it was: $(diff <(echo "$outside") <(echo "$after"))"

exit "$failed"

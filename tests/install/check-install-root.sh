#!/usr/bin/env bash
# Root's make (sudo) in an ordinary user's clone: a copy of the source owned by an id of no account
# (setpriv needs none), with a build of its own, made once by the first case.
#  - root's make install and make uninstall with no PREFIX work under the system's prefix (one of
#    the test's own, SYSTEM_PREFIX);
#  - root's make run builds and starts the game as the clone's owner;
#  - after them the clone holds that user's files alone, and the user's own make install and
#    make uninstall work;
#  - a build folder that holds root's files (as a sudo make run of an older version left it) stops
#    make run, make install, make test and make clean, root's and the user's, with one line that
#    names the folder, whose files they are and the chown that gives them back; nothing is built.
# Exits 77 (skipped) where no other id can be taken: not root, or the root of a user namespace.
#   check-install-root.sh SOURCE_DIR
set -uo pipefail
src=$1

skip() {
  echo "check-install-root: skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "not root (a run of the suite as root covers it)"
command -v setpriv >/dev/null || skip "no setpriv here"
user=
for ((id = 61000; id < 61100; id++)); do
  if ! getent passwd "$id" >/dev/null && ! getent group "$id" >/dev/null; then
    user=$id
    break
  fi
done
[ -n "$user" ] || skip "no free id between 61000 and 61099"
setpriv --reuid="$user" --regid="$user" --clear-groups true 2>/dev/null ||
  skip "no other id to take here (the root of a user namespace; a run of the suite as root covers it)"

. "$(dirname "$0")/common.sh" quorril-install-root clone/build/quorril

# The user's home, temporary folder and preferences; root's own home, where nothing may land.
chmod 0711 "$tmp"
mkdir "$tmp/home" "$tmp/user-tmp" "$tmp/config" "$tmp/root-home"
chown "$user:$user" "$tmp/home" "$tmp/user-tmp" "$tmp/config"
setpriv --reuid="$user" --regid="$user" --clear-groups test -w "$tmp/home" ||
  skip "an ordinary user cannot reach $tmp (a folder above it is closed to others)"
export TMPDIR=$tmp/user-tmp XDG_CONFIG_HOME=$tmp/config

# The clone: what git tracks or would track, as scripts/test-as-user.sh copies it; a tree that is
# not a checkout is copied whole, without builds.
clone=$tmp/clone
mkdir "$clone"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard |
    tar -C "$src" --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$clone"
else
  tar cf - -C "$src" --exclude=./.git --exclude='./build*' . | tar xf - -C "$clone"
fi
chown -R "$user:$user" "$clone"

# Make as root types it (sudo keeps root's HOME), with no PREFIX in its environment; and as the user.
# The build runs beside the rest of the suite, which is longer: half the cores make it no later.
jobs=$((($(nproc) + 1) / 2))
as_root() { env -u PREFIX HOME="$tmp/root-home" make -s --no-print-directory -C "$clone" JOBS="$jobs" SYSTEM_PREFIX="$tmp/system" "$@"; }
as_user() {
  setpriv --reuid="$user" --regid="$user" --clear-groups \
    env -u PREFIX HOME="$tmp/home" make -s --no-print-directory -C "$clone" JOBS="$jobs" "$@"
}
not_users() { find "$clone" \( ! -uid "$user" -o ! -gid "$user" \) -print | head -n 5; }
nothing_of_root() {
  local left
  left=$(not_users)
  [ -z "$left" ] || fail "$1 left files of another owner in the user's clone: $left"
}

# ---- Root's install and uninstall, no PREFIX: the system's prefix ----------------------------
system=$tmp/system
as_root install >"$tmp/install.log" 2>&1 || fail "root's make install: $(cat "$tmp/install.log")"
[ "$(stat -c %u "$system/bin/quorril" 2>/dev/null)" = 0 ] || fail "root's make install put no program of root's into $system: $(cat "$tmp/install.log")"
[ -z "$(ls -A "$tmp/root-home")" ] || fail "root's make install wrote into root's home: $(find "$tmp/root-home")"
nothing_of_root "root's make install"
as_root uninstall >"$tmp/uninstall.log" 2>&1 || fail "root's make uninstall: $(cat "$tmp/uninstall.log")"
[ ! -e "$system" ] || fail "root's make uninstall left behind: $(find "$system")"

# ---- Root's make run: built and played as the clone's owner -----------------------------------
# In a network of its own, where the game it starts hosts on port 1234; ended by SIGTERM, as at a
# logout, once it is ready for it.
(cd / && exec "$src/scripts/loopback-only.sh" env -u PREFIX HOME="$tmp/root-home" \
  make -s --no-print-directory -C "$clone" JOBS="$jobs" run) >"$tmp/run.log" 2>&1 &
runner=$!
started() {
  local child
  for child in $(pgrep -P "$runner"); do
    if [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$clone/build/quorril" ]; then
      pid=$child
      return 0
    fi
  done
  kill -0 "$runner" 2>/dev/null || return 0
  return 1
}
if eventually started && [ -n "$pid" ]; then
  uid=$(sed -n 's/^Uid:\s*\([0-9]*\).*/\1/p' "/proc/$pid/status")
  [ "$uid" = "$user" ] || fail "root's make run started the game as $uid, not as the clone's owner $user"
  if eventually catches_term; then
    kill -TERM "$pid"
    wait "$runner"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "root's make run ended with status $status: $(cat "$tmp/run.log")"
  else
    fail "the game of root's make run never got ready to quit: $(cat "$tmp/run.log")"
  fi
else
  wait "$runner"
  fail "root's make run started no game (status $?): $(cat "$tmp/run.log")"
fi
nothing_of_root "root's make run"

# ---- The user's own install and uninstall after root's: under ~/.local ----------------------
own=$tmp/home/.local
as_user install >"$tmp/install.log" 2>&1 || fail "the user's make install after root's: $(cat "$tmp/install.log")"
[ -f "$own/bin/quorril" ] || fail "the user's make install put nothing into $own"
as_user uninstall >"$tmp/uninstall.log" 2>&1 || fail "the user's make uninstall after root's: $(cat "$tmp/uninstall.log")"
[ ! -e "$own" ] || fail "the user's make uninstall left behind: $(find "$own")"
nothing_of_root "the user's make install and uninstall"

# ---- A build folder of root's: one line, and nothing built ------------------------------------
# A cmake first on the PATH stands for anything that would build: it leaves a mark and fails.
build=$clone/build
chown -R 0:0 "$build"
mkdir "$tmp/bin"
printf '#!/bin/sh\ntouch "%s/built"\nexit 1\n' "$tmp/bin" >"$tmp/bin/cmake"
chmod 0777 "$tmp/bin"
chmod 0755 "$tmp/bin/cmake"
state() { find "$build" -printf '%P %u %s %T@\n' | sort; }
before=$(state)
# Root as sudo leaves it (SUDO_USER), whose command is typed with sudo as well.
as_sudo() { SUDO_USER=player as_root "$@"; }
for target in run install test clean; do
  for who in root sudo user; do
    out=$(PATH="$tmp/bin:$PATH" "as_$who" "$target" 2>&1)
    status=$?
    lines=$(printf '%s\n' "$out" | wc -l)
    case $who in
      root) give_back="chown -R $user:$user $build" ;;
      sudo) give_back="sudo chown -R $user:$user $build" ;;
      user) give_back="sudo chown -R \"\$USER\": $build" ;;
    esac
    if [ "$status" -eq 0 ] || [ "$lines" -ne 1 ] || [[ $out != *"$build holds files of root"* || $out != *"($give_back)"* ]]; then
      fail "$who's make $target in a build folder of root's gave status $status and not the one line that says to run '$give_back': $out"
    fi
  done
done
[ ! -e "$tmp/bin/built" ] || fail "make built in a build folder of root's"
[ "$(state)" = "$before" ] || fail "make changed a build folder of root's: $(diff <(echo "$before") <(state) | head -n 5)"
[ ! -e "$system" ] && [ ! -e "$own" ] || fail "make installed from a build folder of root's"

# Given back, it is the user's again: root's make clean takes it away.
chown -R "$user:$user" "$build"
as_root clean >"$tmp/clean.log" 2>&1 || fail "root's make clean: $(cat "$tmp/clean.log")"
[ ! -e "$build" ] || fail "root's make clean left $build"
nothing_of_root "root's make clean"

exit "$failed"

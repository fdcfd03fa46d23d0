#!/usr/bin/env bash
# Runs a step of `make` that writes into the build folder (cmake, the tests, the program, rm) as
# the owner of the clone. Run by root (sudo) in an ordinary user's clone, the step is that user's:
# it runs with their ids and their HOME, USER and LOGNAME, so the build folder stays theirs, file
# for file, and their own make run, make test, make install and make clean work after it. Root
# in a clone of its own (CI) builds as root, as anyone else builds as themselves.
#
# Given no command, it checks the build folder instead, as the Makefile does once before a target
# runs: one that holds files the builder cannot write (left by a build that root ran there) fails
# it, with one line that says whose they are and how to give the folder back.
#   as-owner.sh BUILD [command [args...]]
set -euo pipefail
clone=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: as-owner.sh BUILD [command [args...]]}
shift

uid=$(id -u)
builder=$uid
[ "$uid" -ne 0 ] || builder=$(stat -c %u -- "$clone")
account=$(getent passwd "$builder" || true)

# Root may write anything: only another builder can meet a file it cannot write.
if [ $# -eq 0 ] && [ "$builder" -ne 0 ] && [ -e "$build" ]; then
  stray=$(find "$build" ! -uid "$builder" -print -quit 2>/dev/null || true)
  if [ -n "$stray" ]; then
    folder=$(realpath -ms -- "$build")
    printf -v quoted '%q' "$folder"
    owner=$(stat -c %U -- "$stray")
    if [ "$uid" -ne 0 ]; then
      echo "The build folder $folder holds files of $owner, which you cannot write: give it back (sudo chown -R \"\$USER\": $quoted), then run make again" >&2
    else
      name=${account%%:*}
      to="$name:"
      [ -n "$account" ] || { name="the user of id $builder"; to=$builder:$(stat -c %g -- "$clone"); }
      # Typed as sudo make ..., the command is one to type with sudo too.
      sudo=${SUDO_USER:+sudo }
      echo "The build folder $folder holds files of $owner, which $name (who owns the clone, and builds in it) cannot write: give it back (${sudo}chown -R $to $quoted), then run make again" >&2
    fi
    exit 1
  fi
fi

[ $# -gt 0 ] || exit 0
if [ "$uid" -eq 0 ] && [ "$builder" -ne 0 ]; then
  if [ -n "$account" ]; then
    IFS=: read -r name _ _ group _ home _ <<<"$account"
    exec setpriv --reuid="$builder" --regid="$group" --init-groups -- env HOME="$home" USER="$name" LOGNAME="$name" "$@"
  fi
  # An id of no account (a clone unpacked with the ids of another machine): its own ids alone.
  exec setpriv --reuid="$builder" --regid="$(stat -c %g -- "$clone")" --clear-groups -- "$@"
fi
exec "$@"

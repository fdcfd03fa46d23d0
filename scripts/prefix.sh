#!/usr/bin/env bash
# Prints the prefix that `make install` or `make uninstall` works under, as a full name without
# "." or ".." steps (links are kept: a prefix reached through one stays so). It refuses, with one
# line, a PREFIX that names no place of its own: an empty one, a relative one (a user could mean
# the clone or the folder make was started from, and an install would land in either), and the
# system's root folder, whose bin and share are the system's.
#   prefix.sh install|uninstall PREFIX
set -euo pipefail
what=${1:?usage: prefix.sh install|uninstall PREFIX}
prefix=${2-}
refuse() {
  echo "$*" >&2
  exit 1
}
case $prefix in
  "") refuse "PREFIX is empty: make $what needs a folder, such as PREFIX=/usr/local" ;;
  /*) ;;
  *) refuse "PREFIX=$prefix is not a full path (one that starts with /): make $what needs one, such as PREFIX=/usr/local" ;;
esac
real=$(realpath -ms -- "$prefix")
[ "$real" != / ] || refuse "PREFIX=$prefix is the system's root folder, whose bin and share are the system's own: make $what needs a folder under it, such as PREFIX=/usr/local"
echo "$real"

#!/usr/bin/env bash
# Takes away what `make install` put under a prefix, as the list that install left there names
# it (lib/quorril/install_manifest.txt): its files, then the folders it made, each only once
# empty. Nothing else under the prefix is touched, and no build folder is needed. A listed file
# that is not there (an install that stopped halfway) is passed over.
#   uninstall.sh PREFIX
set -euo pipefail
prefix=${1:?usage: uninstall.sh PREFIX}
manifest=lib/quorril/install_manifest.txt
list="$prefix/$manifest"
if [ ! -f "$list" ]; then
  echo "uninstall: nothing of Quorril is installed under $prefix"
  exit 0
fi

# Nothing goes whose real place is outside the prefix's own: a folder on the way to it may be a
# link that leads out (share to another disk), and the prefix itself may be reached through one.
# `inside NAME` prints the real name of the prefix's entry NAME (relative to it): its folder's
# real name, then its own, when that folder is the prefix or lies in it; else it fails.
real_prefix=$(realpath -e -- "$prefix")
inside() {
  local parent
  parent=$(realpath -e -- "$(dirname -- "$prefix/$1")" 2>/dev/null) || return 1
  [[ $parent/ == "${real_prefix%/}"/* ]] || return 1
  echo "${parent%/}/$(basename -- "$1")"
}

# Names relative to the prefix, a folder's ending in "/" ("./": the prefix itself); any other
# line (an absolute name, a "..", an odd character) is not one this install wrote, and is left
# alone.
files=()
dirs=()
while IFS= read -r entry || [ -n "$entry" ]; do
  if [ "$entry" = ./ ]; then
    dirs+=(.)
    continue
  fi
  if [[ ! $entry =~ ^[A-Za-z0-9_+-][A-Za-z0-9._+/-]*$ || /$entry/ =~ /\.\.?/ ]]; then
    [ -z "$entry" ] || echo "uninstall: not a name this install wrote, left alone: $entry" >&2
    continue
  fi
  case $entry in
    */) dirs+=("${entry%/}") ;;
    "$manifest") ;;
    *) files+=("$entry") ;;
  esac
done <"$list"

for f in ${files[@]+"${files[@]}"} "$manifest"; do
  if ! real=$(inside "$f"); then
    if [ -e "$prefix/$f" ] || [ -L "$prefix/$f" ]; then
      echo "uninstall: $prefix/$f lies outside $prefix (through a link), left alone" >&2
    fi
  elif [ -f "$real" ] || [ -L "$real" ]; then
    rm -f -- "$real"
    echo "-- Removing: $prefix/$f"
  fi
done
# The deepest folders first, so that a folder emptied by its sub-folders' going goes too.
while IFS= read -r d; do
  [ -n "$d" ] || continue
  if [ "$d" = . ]; then
    dir=$prefix
    real=$real_prefix
    [ ! -L "$prefix" ] || continue
  else
    dir=$prefix/$d
    real=$(inside "$d") || continue
  fi
  [ -d "$real" ] && [ ! -L "$real" ] || continue
  if [ -z "$(ls -A -- "$real")" ]; then
    rmdir -- "$real"
    echo "-- Removing: $dir/"
  fi
done < <(for d in ${dirs[@]+"${dirs[@]}"}; do printf '%s\t%s\n' "$(tr -cd / <<<"$d" | wc -c)" "$d"; done | sort -rn | cut -f2-)

# As after installing: a cache of the desktop's that is there already is brought up to date,
# none is made, and neither a missing tool nor a failing one fails the uninstall.
theme="$prefix/share/icons/hicolor"
if [ -d "$theme" ]; then
  touch -c "$theme" 2>/dev/null || true
  if [ -f "$theme/icon-theme.cache" ]; then
    for tool in gtk-update-icon-cache gtk4-update-icon-cache; do
      if command -v "$tool" >/dev/null; then
        "$tool" -q -t -f "$theme" >/dev/null 2>&1 || true
        break
      fi
    done
  fi
fi
if [ -f "$prefix/share/applications/mimeinfo.cache" ] && command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$prefix/share/applications" >/dev/null 2>&1 || true
fi

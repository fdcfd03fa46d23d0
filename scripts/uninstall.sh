#!/usr/bin/env bash
# Takes away what `make install` put under a prefix, as the list that install left there names
# it (lib/quorril/install_manifest.txt): its files, then the folders it made, each only once
# empty. Nothing else under the prefix is touched, and no build folder is needed. A listed file
# that is not there (an install that stopped halfway) is passed over.
#
# The list goes last, and only once nothing it names is left: what could not be taken away (a
# file whose real place is outside the prefix, a line this install never wrote, a file that
# would not go) stays named in it, with the folders still there, and the uninstall fails and
# says so. A later one takes away what has become removable.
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

# Names relative to the prefix, a folder's ending in "/" ("./": the prefix itself), one a line
# (a CRLF line end as well); any other line (an absolute name, a "..", an odd character) is not
# one this install wrote: it is left alone, and stays in the list.
files=()
dirs=()
left=()
while IFS= read -r entry || [ -n "$entry" ]; do
  entry=${entry%$'\r'}
  if [ "$entry" = ./ ]; then
    dirs+=(.)
    continue
  fi
  if [[ ! $entry =~ ^[A-Za-z0-9_+-][A-Za-z0-9._+/-]*$ || /$entry/ =~ /\.\.?/ ]]; then
    if [ -n "$entry" ]; then
      echo "uninstall: not a name this install wrote, left alone: $entry" >&2
      left+=("$entry")
    fi
    continue
  fi
  case $entry in
    */) dirs+=("${entry%/}") ;;
    "$manifest") ;;
    *) files+=("$entry") ;;
  esac
done <"$list"

# Removes the prefix's file NAME, unless its real place is outside the prefix; fails when it is
# still there afterwards.
remove() {
  local real
  if ! real=$(inside "$1"); then
    if [ -e "$prefix/$1" ] || [ -L "$prefix/$1" ]; then
      echo "uninstall: $prefix/$1 lies outside $prefix (through a link), left alone" >&2
      return 1
    fi
  elif [ -L "$real" ] || [ -f "$real" ]; then
    if ! rm -f -- "$real"; then
      echo "uninstall: $prefix/$1 could not be removed, left alone" >&2
      return 1
    fi
    echo "-- Removing: $prefix/$1"
  elif [ -e "$real" ]; then
    echo "uninstall: $prefix/$1 is not a file, left alone" >&2
    return 1
  fi
}

shopt -s nullglob
tag='[A-Za-z0-9]'
tag=$tag$tag$tag$tag$tag$tag$tag$tag
for f in ${files[@]+"${files[@]}"} "$manifest"; do
  # The temporary name beside a file the install writes whole (desktop/install-begin.cmake), as an
  # install that was stopped may have left it.
  if folder=$(inside "$(dirname -- "$f")"); then
    for temporary in "$folder/.$(basename -- "$f")".$tag; do
      [ ! -f "$temporary" ] || [ -L "$temporary" ] || rm -f -- "$temporary" || true
    done
  fi
  [ "$f" != "$manifest" ] || continue
  remove "$f" || left+=("$f")
done
# The list itself, once it names nothing that is left.
if [ ${#left[@]} -eq 0 ] && ! remove "$manifest"; then
  left+=("$manifest")
fi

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
  if [ -z "$(ls -A -- "$real")" ] && rmdir -- "$real"; then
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

[ ${#left[@]} -gt 0 ] || exit 0
# What is left, named again in the list: in its place, replaced whole (a temporary name beside it,
# then a rename), and only where the list lies inside the prefix; else it stays as it was, which
# names all of that too. Its own name and the folders still there go with it, as the install
# wrote them.
count=${#left[@]}
if real=$(inside "$manifest") && [ -f "$real" ] && [ ! -L "$real" ]; then
  for d in ${dirs[@]+"${dirs[@]}"}; do
    if [ "$d" = . ]; then
      [ ! -d "$prefix" ] || left+=(./)
    elif [ -d "$prefix/$d" ]; then
      left+=("$d/")
    fi
  done
  left+=("$manifest")
  if temporary=$(mktemp -- "$(dirname -- "$real")/.$(basename -- "$real").XXXXXXXX"); then
    if printf '%s\n' "${left[@]}" | LC_ALL=C sort -u >"$temporary" && chmod 0644 -- "$temporary" &&
      mv -f -- "$temporary" "$real"; then
      :
    else
      rm -f -- "$temporary"
    fi
  fi
fi
echo "uninstall: $count of the names in $list could not be taken away; the list still names them" >&2
exit 1

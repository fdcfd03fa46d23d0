#!/usr/bin/env bash
# Takes away what `make install` put under a prefix, as the list that install left there names
# it (lib/quorril/install_manifest.txt): its files, then the folders it made, each only once
# empty. Nothing else under the prefix is touched, and no build folder is needed.
#   uninstall.sh PREFIX
set -euo pipefail
prefix=${1:?usage: uninstall.sh PREFIX}
manifest=lib/quorril/install_manifest.txt
list="$prefix/$manifest"
if [ ! -f "$list" ]; then
  echo "uninstall: nothing of Quorril is installed under $prefix"
  exit 0
fi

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

for f in ${files[@]+"${files[@]}"}; do
  if [ -f "$prefix/$f" ] || [ -L "$prefix/$f" ]; then
    rm -f -- "$prefix/$f"
    echo "-- Removing: $prefix/$f"
  fi
done
rm -f -- "$list"
# The deepest folders first, so that a folder emptied by its sub-folders' going goes too.
while IFS= read -r d; do
  [ -n "$d" ] || continue
  dir=$prefix/$d
  [ "$d" != . ] || dir=$prefix
  [ -d "$dir" ] && [ ! -L "$dir" ] || continue
  if [ -z "$(ls -A -- "$dir")" ]; then
    rmdir -- "$dir"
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

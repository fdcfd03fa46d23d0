#!/usr/bin/env bash
# Runs a command beside a Wayland compositor of its own, as a Wayland desktop session would be,
# then stops it: Debian's weston on its headless backend with software rendering, so it needs no
# seat, no logind and no graphics device, and runs as root as it does as an ordinary user.
# Its one output is 1280 x 800.
#   with-weston.sh command [args...]
# The command gets WAYLAND_DISPLAY, the compositor's socket in a private XDG_RUNTIME_DIR, and
# QUORRIL_WESTON_CTL, a script that ends the compositor: "kill" (SIGKILL: its clients lose it
# without a word) or "stop" (SIGTERM); either answers once the compositor is gone.
set -u
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/quorril-weston.XXXXXX")
chmod 0700 "$dir"
weston_pid=""
cleanup() {
  if [ -n "$weston_pid" ] && [ "$(cat "/proc/$weston_pid/comm" 2>/dev/null)" = weston ]; then
    kill "$weston_pid" 2>/dev/null
    # Its runtime folder goes only once it is gone.
    for _ in $(seq 200); do [ -d "/proc/$weston_pid" ] || break; sleep 0.05; done
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Debian 12's weston (10) names its backends by their module file and renders in software with
# --use-pixman; Debian 13's (14) names them plainly and takes --renderer.
help=$(weston --help 2>&1)
backend=headless
grep -q 'headless-backend\.so' <<<"$help" && backend=headless-backend.so
renderer=--use-pixman
grep -q -- '--renderer=' <<<"$help" && renderer=--renderer=pixman

mkdir "$dir/runtime" "$dir/config"
chmod 0700 "$dir/runtime"
export XDG_RUNTIME_DIR=$dir/runtime
socket=quorril-wayland-0
XDG_CONFIG_HOME=$dir/config weston --backend="$backend" "$renderer" --no-config --idle-time=0 \
  --socket="$socket" --width=1280 --height=800 >"$dir/weston.log" 2>&1 &
weston_pid=$!
# A compositor a test kills is no failure of this script's to report.
disown "$weston_pid"

# Ready once its socket listens: a client can connect from then on.
deadline=$((SECONDS + 30))
until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
  kill -0 "$weston_pid" 2>/dev/null || { echo "with-weston: weston ended" >&2; cat "$dir/weston.log" >&2; exit 1; }
  [ "$SECONDS" -lt "$deadline" ] || { echo "with-weston: weston did not start" >&2; cat "$dir/weston.log" >&2; exit 1; }
  sleep 0.05
done

cat >"$dir/ctl" <<CTL
#!/usr/bin/env bash
# Ends this run's compositor ($weston_pid) while it is still the weston this fixture started.
case "\${1:-}" in
  kill) sig=KILL ;;
  stop) sig=TERM ;;
  *) echo "usage: \$0 kill|stop" >&2; exit 2 ;;
esac
state() { sed -n 's/^[0-9]* ([^)]*) \([A-Z]\).*/\1/p' /proc/$weston_pid/stat 2>/dev/null; }
[ "\$(cat /proc/$weston_pid/comm 2>/dev/null)" = weston ] || exit 1
s=\$(state)
[ -n "\$s" ] && [ "\$s" != Z ] || exit 1
kill -\$sig $weston_pid || exit 1
# Gone once it is a zombie (this fixture reaps it) or reaped.
for _ in \$(seq 600); do
  s=\$(state)
  [ -z "\$s" ] || [ "\$s" = Z ] && exit 0
  sleep 0.05
done
exit 1
CTL
chmod +x "$dir/ctl"

export WAYLAND_DISPLAY=$socket QUORRIL_WESTON_CTL=$dir/ctl
"$@"

#!/usr/bin/env bash
# How long from its start until a program's first frame reaches the X server: Quorril (its frame
# window, maximised, with the splash) against a bare maximised Qt main window, eleven starts each on
# a private virtual desktop (Xvfb with openbox), the median of each. Qt itself says when a window's
# picture is flushed to the screen (qt.widgets.painting), stamped with the time since boot. The
# starts alternate, so a machine that gets busier or quieter meanwhile weighs on both alike.
# QT_SCALE_FACTOR, when set, scales both and the screen with them.
#   bench_firstframe [quorril binary]
set -euo pipefail
export QUORRIL_BIN=${1:-@QUORRIL_BINARY@} BARE_BIN=@BARE_BINARY@
source @SOURCE_DIR@/bench/support/desktop-game.sh
bench_needs bench_firstframe "xvfb, openbox, python3" Xvfb openbox python3
bench_port_free bench_firstframe
scale=${QT_SCALE_FACTOR:-1}
screen=$(python3 -c "print(f'{round(1280 * $scale)}x{round(800 * $scale)}')")

exec @SOURCE_DIR@/tests/support/with-desktop.sh --screen "$screen" python3 - "$scale" <<'PY'
import os, subprocess, sys, tempfile, time, statistics

def first_flush(binary):
    with tempfile.TemporaryDirectory() as config:
        env = dict(os.environ, QT_LOGGING_RULES="qt.widgets.painting=true", QT_MESSAGE_PATTERN="%{time boot} %{message}",
                   XDG_CONFIG_HOME=config, DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent")
        start = time.clock_gettime(time.CLOCK_BOOTTIME)
        p = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            for line in p.stderr:
                if "Flushing" in line:
                    return float(line.split()[0]) - start
            return None
        finally:
            p.kill()
            p.wait()
            time.sleep(0.3)

names = (("bare maximised Qt window", os.environ["BARE_BIN"]), ("Quorril", os.environ["QUORRIL_BIN"]))
runs = {name: [] for name, _ in names}
for _ in range(11):
    for name, binary in names:
        runs[name].append(first_flush(binary))
figures = {}
for name, _ in names:
    if None in runs[name]:
        sys.exit(f"bench_firstframe: {name} never flushed a frame")
    figures[name] = statistics.median(runs[name])
    print(f"first frame at scale {sys.argv[1]}: {name}: {1000 * figures[name]:.0f} ms (median of 11)")
bare, ours = figures.values()
print(f"first frame at scale {sys.argv[1]}: Quorril / bare = {ours / bare:.2f} (goal: at most 1.5)")
PY

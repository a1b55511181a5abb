#!/usr/bin/env bash
# Runs a command on a virtual X screen (Xvfb, 1600 x 1200) that behaves like a desktop session's:
# an XSETTINGS manager runs on it and names the theme, as GNOME's, KDE's and Xfce's sessions do.
# Without one, every JUCE copy in a process (the host's and each bundle's) forks /usr/bin/gsettings
# to ask whether dark mode is on; a child forked from a process with many threads may block
# before it runs the program, and under the sanitizers it does: such a child then spins for
# ever, holding the test's output open, and the test only ends at a deadline. When xsettingsd is
# not installed the command still runs, on a screen without it.
#
# usage: scripts/on-test-display.sh <command> [arguments...]
# ORVANTIS_XVFB_SCREEN sets the screen (default 1600x1200x24).
set -euo pipefail

if [ "${1:-}" != "--on-display" ]; then
    screen=${ORVANTIS_XVFB_SCREEN:-1600x1200x24}
    exec xvfb-run -a -s "-screen 0 $screen" bash "$0" --on-display "$@"
fi
shift

if command -v xsettingsd >/dev/null 2>&1; then
    settings=$(mktemp -d)
    printf 'Net/ThemeName "Adwaita"\n' >"$settings/xsettingsd.conf"
    mkfifo "$settings/log"
    xsettingsd -c "$settings/xsettingsd.conf" 2>"$settings/log" &
    manager=$!
    stop_manager() {
        kill "$manager" 2>/dev/null || true
        wait "$manager" 2>/dev/null || true
        rm -rf "$settings"
    }
    trap stop_manager EXIT

    # Its settings are visible once it owns the screen's selection; a manager that dies first
    # ends the log and leaves the screen without one. The log stays open and drained after that,
    # so the manager never writes into a pipe without a reader.
    exec 3<"$settings/log"
    while IFS= read -r line <&3; do
        [[ "$line" == *"Took ownership of selection"* ]] && break
    done
    cat <&3 >/dev/null &
fi

status=0
"$@" || status=$?
exit "$status"

#!/bin/sh
# Stores an API key through the settings store in one process and reads it back in a second,
# against a real keyring: its own D-Bus session, its own unlocked gnome-keyring-daemon and a
# temporary home. Afterwards no file under the settings folder may hold the key.
# Usage: run-secret-service-test.sh <orvantis_secret_service_tests binary>
set -eu

binary="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/orvantis-keyring-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS

ORVANTIS_TEST_SECRET="sk-integration-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
export ORVANTIS_TEST_SECRET

status=0
timeout 180 dbus-run-session -- sh -c '
    set -e
    printf "orvantis-test-password" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
    "$0" --gtest_filter=SecretServiceRoundTrip.StoreAKeyThroughTheSettings
    "$0" --gtest_filter=SecretServiceRoundTrip.ReadTheKeyBackInANewProcess
' "$binary" || status=$?

if grep -rqF "$ORVANTIS_TEST_SECRET" "$XDG_CONFIG_HOME"; then
    echo "A file under the settings folder holds the key" >&2
    status=1
fi

exit $status

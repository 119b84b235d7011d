#!/usr/bin/env bash
# Runs one test executable with a fresh host home folder.
set -e
rm -rf "$MARLO_HOST_HOME"
mkdir -p "$MARLO_HOST_HOME"
if [ "$MARLO_WEB_BACKEND" = webengine ]; then
    export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update ${QTWEBENGINE_CHROMIUM_FLAGS:-}"
    # Chromium's sandbox cannot run as root; only then is it turned off.
    if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
    # No session bus on the test display: the accessibility bridge of a window's first show
    # would otherwise wait, without a bound, for a bus that is being started or never answers.
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/marlo-test-bus
fi
status=0
"$@" || status=$?
# A cloud process that the add-on started for the test (detached) ends with it, also one that
# had not yet written its pid file.
for proc in /proc/[0-9]*; do
    [ "$(cat "$proc/comm" 2>/dev/null)" = nubo-sim ] || continue
    if tr '\0' '\n' < "$proc/environ" 2>/dev/null | grep -qxF "MARLO_HOST_HOME=$MARLO_HOST_HOME"; then
        kill "${proc#/proc/}" 2>/dev/null || true
    fi
done
exit $status

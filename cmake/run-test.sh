#!/usr/bin/env bash
# Runs one test executable with a fresh host home folder.
set -e
rm -rf "$MARLO_HOST_HOME"
mkdir -p "$MARLO_HOST_HOME"
if [ "$MARLO_WEB_BACKEND" = webengine ]; then
    export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update ${QTWEBENGINE_CHROMIUM_FLAGS:-}"
    # Chromium's sandbox cannot run as root; only then is it turned off.
    if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
fi
status=0
"$@" || status=$?
# A cloud process that the add-on started for the test (detached) ends with it.
if [ -s "$MARLO_HOST_HOME/nubo-sim.pid" ]; then
    kill "$(cat "$MARLO_HOST_HOME/nubo-sim.pid")" 2>/dev/null || true
fi
exit $status

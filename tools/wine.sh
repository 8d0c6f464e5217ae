#!/usr/bin/env bash
# Runs a Windows program under Debian's 64-bit Wine, as the Windows build's tests, the end-to-end
# tests and a match manager start the engine:
#
#   bash tools/wine.sh PROGRAM.exe [ARGUMENTS...]
#
# Wine keeps its own Windows installation (the prefix) in WINEPREFIX, by default build/wine-prefix,
# which git ignores. The first run makes it, under a lock, so that tests started side by side do
# not make it twice. Wine's own diagnostics are silenced (WINEDEBUG), so that standard error holds
# only what the program writes; standard input and output are the program's.
set -euo pipefail

readonly WINE=/usr/lib/wine/wine64
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wine-prefix}
export WINEDEBUG=-all
# The engine needs neither Wine's .NET nor its HTML engine: without them, making the prefix does
# not look for their installers.
export WINEDLLOVERRIDES="mscoree=;mshtml="

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
            "$WINE" wineboot --init </dev/null >/dev/null 2>&1
            /usr/bin/wineserver --wait
        fi
    ) 9>"$WINEPREFIX.lock"
fi
exec "$WINE" "$@"

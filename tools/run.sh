#!/usr/bin/env bash
# Installs what is missing, builds the 32-bit program and starts it under
# Wine: on $DISPLAY when there is one, else on a private X server, from which
# a screenshot is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/install-deps.sh run
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"

prefix="${LIRKO_WINEPREFIX:-$HOME/.local/share/lirko/wineprefix}"
headless=0
[ -z "${DISPLAY:-}" ] && headless=1
[ "$headless" -eq 0 ] && export LIRKO_KEEP_DISPLAY=1
. tools/wine-env.sh
wine_env_start "$prefix"
trap wine_env_stop EXIT

bin="$root/build/win32/bin"

echo "starting Lirko (prefix $WINEPREFIX, display $DISPLAY)"
wine "$bin/lirko.exe" "$@" &
app=$!
if [ "$headless" -eq 1 ]; then
  sleep 8
  shot="$root/build/lirko-screenshot.png"
  import -display "$DISPLAY" -window root "$shot" && echo "screenshot saved to $shot"
  echo "Lirko runs on the private display $DISPLAY; press Ctrl+C to end it."
fi
wait "$app" || true

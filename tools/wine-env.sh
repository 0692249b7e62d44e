# Sourced by the scripts: a private Wine prefix and, without a display, a
# private X server. Call wine_env_start, and wine_env_stop when done.
wine_env_start() {
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  if [ -n "${1:-}" ]; then
    export WINEPREFIX="$1"
  else
    export WINEPREFIX="$(mktemp -d /tmp/lirko-wine.XXXXXX)"
    LIRKO_TEMP_PREFIX="$WINEPREFIX"
  fi
  mkdir -p "$WINEPREFIX"
  if [ -z "${LIRKO_KEEP_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
    local n
    for n in $(seq 90 140); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    LIRKO_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
}

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${LIRKO_XVFB_PID:-}" ] && kill "$LIRKO_XVFB_PID" 2>/dev/null || true
  [ -n "${LIRKO_TEMP_PREFIX:-}" ] && rm -rf "$LIRKO_TEMP_PREFIX"
  return 0
}

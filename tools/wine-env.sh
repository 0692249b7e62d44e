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
    # Several Wines may start at once: one at a time picks a free display
    # and waits for its server.
    exec {lock}>/tmp/lirko-xvfb.lock
    flock "$lock"
    for n in $(seq 90 140); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    LIRKO_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    flock -u "$lock"
    exec {lock}>&-
  fi
  sound_server_start
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  wine_fonts_install
}

# Wine here does not look into Debian's folder of its own fonts (Tahoma,
# Marlett, Webdings, MS Sans Serif), so the prefix gets copies: what Wine
# draws is then what Windows draws. Arial comes from fonts-liberation2
# through fontconfig.
wine_fonts_install() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" f
  [ -d /usr/share/wine/fonts ] || return 0
  mkdir -p "$fonts"
  for f in /usr/share/wine/fonts/*; do
    [ -e "$fonts/$(basename "$f")" ] || cp "$f" "$fonts/"
  done
  # Windows links its Western fonts to a Japanese one for the characters they
  # lack (FontLink\SystemLink); the prefix links the same way to IPA Gothic
  # (fonts-ipafont-gothic), else a Japanese name is drawn as boxes. The link
  # is Liberation Sans's, the family Arial becomes here: a link under the name
  # "Arial" would make IPA Gothic Arial itself (a yen sign for "\").
  if [ -e /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf ] && [ ! -e "$WINEPREFIX/.lirko-fontlink" ]; then
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v 'Liberation Sans' \
      /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1 && touch "$WINEPREFIX/.lirko-fontlink"
  fi
}

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${LIRKO_XVFB_PID:-}" ] && kill "$LIRKO_XVFB_PID" 2>/dev/null || true
  [ -n "${LIRKO_TEMP_PREFIX:-}" ] && rm -rf "$LIRKO_TEMP_PREFIX"
  sound_server_stop
  return 0
}

# A private pulseaudio server with one null sink "lirko" (32 kHz), so Wine has
# a wave-out device without touching the user's own sound. Its runtime folder
# is our own XDG_RUNTIME_DIR; LIRKO_SOUND_SERVER tells the tests it is up.
# LIRKO_NO_SOUND=1 leaves it out (Wine then has no audio device at all), and
# so does a run on the user's own display with a sound server of their own.
sound_server_start() {
  [ -n "${LIRKO_NO_SOUND:-}" ] && return 0
  if [ -n "${LIRKO_KEEP_DISPLAY:-}" ] && { [ -n "${PULSE_SERVER:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; }; then
    return 0
  fi
  command -v pulseaudio >/dev/null || { echo "pulseaudio missing: Wine runs without a sound device" >&2; return 0; }
  LIRKO_OLD_XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-}"
  export XDG_RUNTIME_DIR="$(mktemp -d /tmp/lirko-pulse.XXXXXX)"
  chmod 700 "$XDG_RUNTIME_DIR"
  LIRKO_PULSE_DIR="$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=lirko rate=32000" -L module-native-protocol-unix \
    >"$LIRKO_PULSE_DIR/pulseaudio.log" 2>&1 &
  LIRKO_PULSE_PID=$!
  local _
  for _ in $(seq 100); do
    [ -S "$LIRKO_PULSE_DIR/pulse/native" ] && { export LIRKO_SOUND_SERVER="$LIRKO_PULSE_DIR/pulse/native"; return 0; }
    kill -0 "$LIRKO_PULSE_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "pulseaudio did not come up:" >&2
  sed 's/^/  /' "$LIRKO_PULSE_DIR/pulseaudio.log" >&2
  sound_server_stop
}

sound_server_stop() {
  [ -n "${LIRKO_PULSE_PID:-}" ] && { kill "$LIRKO_PULSE_PID" 2>/dev/null; wait "$LIRKO_PULSE_PID" 2>/dev/null; }
  [ -n "${LIRKO_PULSE_DIR:-}" ] && rm -rf "$LIRKO_PULSE_DIR"
  if [ -n "${LIRKO_PULSE_DIR:-}" ]; then
    if [ -n "${LIRKO_OLD_XDG_RUNTIME_DIR:-}" ]; then export XDG_RUNTIME_DIR="$LIRKO_OLD_XDG_RUNTIME_DIR"; else unset XDG_RUNTIME_DIR; fi
  fi
  unset LIRKO_PULSE_PID LIRKO_PULSE_DIR LIRKO_SOUND_SERVER LIRKO_OLD_XDG_RUNTIME_DIR
  return 0
}

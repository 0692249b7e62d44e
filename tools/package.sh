#!/usr/bin/env bash
# Builds the 32-bit and the 64-bit program (the win32 and win64 presets, the
# builds the test tiers try) and writes into build/package/, per build, an
# installer (NSIS) and a portable ZIP named after the version in
# src/core/version.h; then checks what each holds (tools/package_check.sh).
#   tools/package.sh [win32] [win64]    (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
began=$SECONDS
tools/install-deps.sh package

presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(win32 win64)
version=$(tools/package_check.sh --version)
out="$root/build/package"
mkdir -p "$out"

for preset in "${presets[@]}"; do
  case "$preset" in
    win32) triple=i686-w64-mingw32 ;;
    win64) triple=x86_64-w64-mingw32 ;;
    *) echo "package.sh: no such build: $preset" >&2; exit 2 ;;
  esac
  bin="$root/build/$preset/bin"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target lirko lirkospc piffiles blank_wav >/dev/null

  # What a user gets, and nothing else: the executables without their debug
  # information.
  stage="$root/build/package-stage/$preset"
  rm -rf "$stage"; mkdir -p "$stage"
  for exe in lirko.exe lirkospc.exe; do "$triple-strip" -o "$stage/$exe" "$bin/$exe"; done
  cp "$bin/Blank.wav" "$bin/piffiles.zip" "$stage/"
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$preset/" tools/package/README.txt >"$stage/README.txt"

  name="lirko-$version-$preset"
  rm -f "$out/$name-setup.exe" "$out/$name-portable.zip"
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DARCH="$preset" -DSTAGE="$stage" \
    -DICON="$root/build/$preset/generated/lirko.ico" -DOUTFILE="$out/$name-setup.exe" tools/package/lirko.nsi

  # The portable ZIP: one folder, with the marker that keeps the settings in it.
  portable="$root/build/package-stage/$preset-portable/Lirko"
  rm -rf "$(dirname "$portable")"; mkdir -p "$portable"
  cp "$stage"/* "$portable/"
  cp tools/package/portable.txt "$portable/"
  (cd "$(dirname "$portable")" && zip -q -X -9 -r "$out/$name-portable.zip" Lirko)

  tools/package_check.sh "$preset" "$out/$name-setup.exe" "$out/$name-portable.zip" "$stage"
  echo "$(stat -c %s "$out/$name-setup.exe") bytes  $out/$name-setup.exe"
  echo "$(stat -c %s "$out/$name-portable.zip") bytes  $out/$name-portable.zip"
done
echo "package.sh: $((SECONDS - began)) s"

#!/usr/bin/env bash
# Installs what Lirko needs on a Debian 12 machine, as root. Idempotent: it
# only goes to the package servers when something is missing.
#   tools/install-deps.sh run    building and starting the program under Wine
#   tools/install-deps.sh test   everything the three test tiers need
#   tools/install-deps.sh package  making the installer and the portable ZIP
#   tools/install-deps.sh bench  and the benchmarks' own (bench/)
set -euo pipefail
what="${1:-test}"

common=(cmake ninja-build g++ zlib1g-dev
        g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev
        wine wine32:i386 wine64 xvfb xauth x11-utils imagemagick zip unzip
        fonts-wine fonts-liberation2 fonts-ipafont-gothic)
# NSIS makes the installer; the test tiers install it under Wine too.
packaging=(nsis zip)
case "$what" in
  run) packages=("${common[@]}") ;;
  package) packages=("${common[@]}" "${packaging[@]}") ;;
  test) packages=("${common[@]}" "${packaging[@]}" googletest libgtest-dev libgmock-dev libgme-dev pkg-config pulseaudio pulseaudio-utils libx11-dev) ;;
  bench) packages=("${common[@]}" googletest libgtest-dev libgmock-dev libgme-dev pkg-config pulseaudio pulseaudio-utils libx11-dev libbenchmark-dev libsoxr-dev) ;;
  *) echo "usage: $0 run|test|package|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}; run this script as root to install them" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"

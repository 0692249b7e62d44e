#!/usr/bin/env bash
# The packages of one build as a user meets them, under Wine in a fresh prefix
# of its own: silent install of an older installer of the same files, first
# start and the sample playlist on the sound device, upgrade, silent
# uninstall, then the portable ZIP (tests/package/package_e2e.cpp). Run
# tools/package.sh first. Prints the suite's GoogleTest output.
#   tools/package_e2e.sh PRESET
set -uo pipefail
preset=${1:-win32}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
version=$(tools/package_check.sh --version) || exit 1
name="lirko-$version-$preset"
setup="$root/build/package/$name-setup.exe" zip="$root/build/package/$name-portable.zip"
stage="$root/build/package-stage/$preset"
for f in "$setup" "$zip" "$stage/lirko.exe"; do
  [ -e "$f" ] || { echo "package_e2e: $f missing (tools/package.sh $preset)"; exit 1; }
done

# The version the upgrade starts from: the same files under an older number.
older_version=0.9.0.0
older_stage="$root/build/package-stage/$preset-older"
older="$root/build/package-stage/lirko-$older_version-$preset-setup.exe"
rm -rf "$older_stage"; mkdir -p "$older_stage"
cp "$stage"/* "$older_stage/"
sed -e "s/@VERSION@/$older_version/" -e "s/@ARCH@/$preset/" tools/package/README.txt >"$older_stage/README.txt"
makensis -V1 -INPUTCHARSET UTF8 -DVERSION="$older_version" -DARCH="$preset" -DSTAGE="$older_stage" \
  -DICON="$root/build/$preset/generated/lirko.ico" -DOUTFILE="$older" tools/package/lirko.nsi || exit 1

# The test program drives either build's packages; the 32-bit one when built.
tests="$root/build/win32/bin/lirko_package_tests.exe"
[ -e "$tests" ] || tests="$root/build/win64/bin/lirko_package_tests.exe"
[ -e "$tests" ] || { echo "package_e2e: no lirko_package_tests.exe (cmake --build --preset win32)"; exit 1; }
. tools/wine-env.sh
unset LIRKO_XVFB_PID LIRKO_TEMP_PREFIX
wine_env_start
# The Start menu shortcut stays inside the prefix: no menu entry on the host.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
winpath() { echo "Z:$1" | tr '/' '\\'; }
LIRKO_PACKAGE_SETUP=$(winpath "$setup") LIRKO_PACKAGE_OLDER=$(winpath "$older") LIRKO_PACKAGE_ZIP=$(winpath "$zip") \
  WINEDEBUG=-all wine "$tests" "${@:2}"
rc=$?
wine_env_stop
exit $rc

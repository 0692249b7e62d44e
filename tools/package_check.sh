#!/usr/bin/env bash
# What a package holds, against what a user needs and nothing more: the file
# list of the portable ZIP and of the installer's folder, the DLLs every
# executable imports (only Windows' own), and no debug information.
#   tools/package_check.sh --version     the version text, from src/core/version.h
#   tools/package_check.sh PRESET SETUP.exe PORTABLE.zip STAGE
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

version() {
  local h="$root/src/core/version.h" major minor revision
  major=$(sed -n 's/^#define LIRKO_VERSION_MAJOR \([0-9]*\)$/\1/p' "$h")
  minor=$(sed -n 's/^#define LIRKO_VERSION_MINOR \([0-9]*\)$/\1/p' "$h")
  revision=$(sed -n 's/^#define LIRKO_VERSION_REVISION \([0-9]*\)$/\1/p' "$h")
  [ -n "$major" ] && [ -n "$minor" ] && [ -n "$revision" ] || { echo "no version in $h" >&2; return 1; }
  # As the version resource writes it (src/app/lirko.rc).
  echo "$major.$minor.0.$revision"
}
if [ "${1:-}" = --version ]; then version; exit; fi

preset=$1 setup=$2 zip=$3 stage=$4
case "$preset" in win32) triple=i686-w64-mingw32 ;; win64) triple=x86_64-w64-mingw32 ;; *) exit 2 ;; esac
program_files="Blank.wav README.txt lirko.exe lirkospc.exe piffiles.zip"
# DLLs every Windows has; anything else would have to travel with the program.
system_dlls=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll wininet.dll winmm.dll ws2_32.dll "
failed=0
fail() { echo "package_check: $*" >&2; failed=1; }

v=$(version) || exit 1
for f in "$setup" "$zip"; do
  [ -s "$f" ] || fail "missing: $f"
  case "$(basename "$f")" in lirko-"$v"-"$preset"-*) ;; *) fail "$f: not named after version $v and $preset" ;; esac
done

got=$(cd "$stage" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
want=$(echo $program_files | tr ' ' '\n' | LC_ALL=C sort | tr '\n' ' ')
[ "$got" = "$want" ] || fail "the installer's files are [$got], not [$want]"
got=$(unzip -Z1 "$zip" 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')
want=$({ echo Lirko/; for f in $program_files portable.txt; do echo "Lirko/$f"; done; } | LC_ALL=C sort | tr '\n' ' ')
[ "$got" = "$want" ] || fail "the ZIP holds [$got], not [$want]"

unpacked=$(mktemp -d /tmp/lirko-package-check.XXXXXX)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked" || fail "$zip does not unpack"
for exe in "$stage"/*.exe "$unpacked"/Lirko/*.exe; do
  [ -e "$exe" ] || continue
  headers=$("$triple-objdump" -p "$exe" 2>/dev/null) || { fail "$exe: not a Windows executable"; continue; }
  case "$preset" in
    win32) grep -q 'file format pei-i386' <<<"$headers" || fail "$exe: not a 32-bit executable" ;;
    win64) grep -q 'file format pei-x86-64' <<<"$headers" || fail "$exe: not a 64-bit executable" ;;
  esac
  for dll in $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z'); do
    case "$system_dlls" in *" $dll "*) ;; *) fail "$(basename "$exe") imports $dll, which Windows does not have" ;; esac
  done
  "$triple-objdump" -h "$exe" | grep -q '\.debug' && fail "$(basename "$exe") carries debug information"
done
[ "$failed" -eq 0 ] && echo "package_check $preset: the installer's and the ZIP's files, imports and stripping as they should be"
exit "$failed"

#!/bin/sh
# Makes the seed corpus with the system's zip: small archives of every kind
# the reader handles. Usage: fuzz/make_seeds.sh OUT_DIR
set -e
out=$(realpath -m "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/set"
cd "$work"
printf 'SNES-SPC700 Sound File Data v0.30 %s\n' "$(seq 1 200 | tr '\n' ' ')" > SONG01.SPC
printf 'notes\n' > notes.txt
printf 'track %s' "$(seq 1 50)" > set/TRACK.ZS1
zip -q -X -r "$out/deflated.zip" SONG01.SPC notes.txt set
zip -q -X -0 -r "$out/stored.zip" SONG01.SPC notes.txt set
zip -q -X -P secret "$out/password.zip" notes.txt
zip -q -X - SONG01.SPC set/TRACK.ZS1 | cat > "$out/streamed.zip"
zip -q -X - - < notes.txt | cat > "$out/stdin64.zip"
zip -q -X "$out/empty.zip" notes.txt && zip -q -d "$out/empty.zip" notes.txt
ln -s notes.txt link.txt && zip -q -X -y "$out/link.zip" link.txt

#!/bin/sh
# Seed corpora and dictionaries for the fuzz_<input> targets, made from what the
# tests build: the synthetic set's files, the zip reader's fixtures, states the
# set's game program saves, its feature list, and the soundtrack's song files.
# Writes OUT/fuzz_<input>/ (the seeds) and OUT/fuzz_<input>.dict.
# make_seeds.sh OUT GAME TESTSET ZIP_FIXTURES SONG_FIXTURES DICTIONARIES
set -eu
out=$1 game=$2 testset=$3 zips=$4 songs=$5 dicts=$6
rm -rf "$out"
mkdir -p "$out"
for t in zip romset state state_file ini loop_tags; do
  mkdir "$out/fuzz_$t"
  cp "$dicts/fuzz_$t.dict" "$out/fuzz_$t.dict"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A set under the names fuzz_romset's manifest asks for: the synthetic set's
# files cut short (a fuzzer mutates small inputs far faster), its key whole.
mkdir "$tmp/set"
cut_file() { head -c "$3" "$testset/tvtest/$1" >"$tmp/set/$2"; }
cut_file tvt.p1 p1 1024
cut_file tvt.p2 p2 1024
for i in 1 2 3 4; do cut_file tvt.g$i g$i 512; done
cut_file tvt.z1 z1 256
cut_file tvt.q1 q1 256
cp "$testset/tvtest/tvtest.key" "$tmp/set/k"
( cd "$tmp/set" && zip -q -X -9 ../deflated.zip p1 p2 g1 g2 g3 g4 z1 q1 k \
  && zip -q -X -0 ../stored.zip p1 p2 g1 g2 g3 g4 z1 q1 k )
for z in deflated stored; do
  cp "$tmp/$z.zip" "$out/fuzz_romset/set_$z.zip"
  cp "$tmp/$z.zip" "$out/fuzz_zip/set_$z.zip"
done
cp "$testset/tvtest/tvtest.key" "$out/fuzz_romset/key"
cp "$zips"/*.zip "$out/fuzz_zip/"

# States of the synthetic set a few frames in. fuzz_state_file takes a whole
# file after its form byte 0; fuzz_state the board's sections after the
# 8-byte header, its form byte 3 asking for the current version (and 0x43 for
# its board with a sound driver).
for frames in 2 60 200; do
  "$game" --headless --rom "$testset/tvtest" --frames "$frames" --state-save "$frames:$tmp/state" >/dev/null 2>&1
  { printf '\000'; cat "$tmp/state"; } >"$out/fuzz_state_file/frame_$frames"
  { printf '\003'; tail -c +9 "$tmp/state"; } >"$out/fuzz_state/frame_$frames"
  { printf '\103'; tail -c +9 "$tmp/state"; } >"$out/fuzz_state/driver_frame_$frames"
done

# Settings files over the game's own feature names: every feature at its
# default, and one at each end of its choices; the names go to the dictionary.
"$game" --list-features >"$tmp/features"
{ echo "[features]"; echo "preset=custom"; cut -f1,3 "$tmp/features" | tr '\t' '='; } >"$out/fuzz_ini/defaults.ini"
{ echo "[features]"; cut -f1 "$tmp/features" | sed 's/$/=1/'; echo "[video]"; echo "brightness=30"; } >"$out/fuzz_ini/on.ini"
cut -f1 "$tmp/features" | sed 's/.*/"&="/' >>"$out/fuzz_ini.dict"

# Loop tags as the song fixtures carry them: the comment lines (form 0), and
# the same lines as a VORBIS_COMMENT block for our reader (1) and inside a
# FLAC stream (2).
le32() { v=$1; for _ in 1 2 3 4; do printf "\\$(printf %03o $((v % 256)))"; v=$((v / 256)); done; }
block() {  # the lines of file $1 as a VORBIS_COMMENT block
  le32 6; printf 'tolvek'
  le32 "$(grep -c '' "$1")"
  while IFS= read -r line; do le32 "$(printf %s "$line" | wc -c)"; printf %s "$line"; done <"$1"
}
n=0
for song in "$songs"/tone.flac "$songs"/tagged_late.flac "$songs"/tone.ogg "$songs"/blank_key.ogg; do
  case $song in
    *.flac) metaflac --export-tags-to=- "$song" ;;
    *.ogg) vorbiscomment -l "$song" ;;
  esac >"$tmp/tags"
  n=$((n + 1))
  { printf '\000'; cat "$tmp/tags"; } >"$out/fuzz_loop_tags/lines_$n"
  { printf '\001'; block "$tmp/tags"; } >"$out/fuzz_loop_tags/block_$n"
  { printf '\002'; block "$tmp/tags"; } >"$out/fuzz_loop_tags/flac_$n"
done

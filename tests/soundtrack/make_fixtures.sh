#!/bin/sh
# Makes the sound files the soundtrack tests read, with Debian's encoders, into $1.
set -eu
out="$1"
mkdir -p "$out"
cd "$out"
rate=44100
# Two seconds of two distinct tones: the PCM source every lossless file is checked against.
sox -n -r $rate -c 2 -b 16 -e signed-integer -t raw src.raw synth 2 sine 440 sine 660 gain -3
sox -r $rate -c 2 -b 16 -e signed-integer -t raw src.raw tone.wav
sox -r $rate -c 2 -b 16 -e signed-integer -t raw src.raw -c 1 mono.wav remix 1
flac -s -f --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 --sample-rate=$rate \
  -T LOOPSTART=44100 -T LOOPLENGTH=22050 -o tone.flac src.raw
flac -s -f --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 --sample-rate=$rate \
  -o tagged_late.flac src.raw
metaflac --set-tag=loopstart=2000 --set-tag=LOOPEND=500000 --set-tag=LOOPLENGTH=1000 tagged_late.flac
oggenc -Q -q 4 -c LOOPSTART=44100 -c LOOPLENGTH=88200 -o tone.ogg tone.wav
oggdec -Q -b 16 -o tone_ogg_reference.wav tone.ogg
oggenc -Q -q 4 -c "LOOPSTART =5" -c loopend=70000 -o blank_key.ogg tone.wav
lame --silent -b 192 tone.wav plain.mp3
lame --silent -b 192 --tt Song --add-id3v2 tone.wav id3.mp3
# A low constant rate (the reservoir reaches back several frames) and a variable one.
lame --silent -b 32 --resample 44.1 tone.wav low.mp3
lame --silent -V 6 tone.wav vbr.mp3
# Noise, whose every stretch differs from every other, as WAV and as MP3 by
# LAME (MPEG-1 at 44.1 kHz, MPEG-2 at 22.05 kHz, mono, variable rate, behind a
# tag): where the MP3's sound lands is told by matching it against the WAV.
sox -n -r $rate -c 2 -b 16 noise.wav synth 1.5 pinknoise pinknoise lowpass 4000 gain -6
sox noise.wav -c 1 noise_mono.wav remix 1
sox noise.wav -r 22050 noise22.wav
lame --silent -b 192 noise.wav noise.mp3
lame --silent -V 2 --tt Noise --add-id3v2 noise.wav noise_vbr_id3.mp3
lame --silent -b 96 noise_mono.wav noise_mono.mp3
lame --silent -b 96 noise22.wav noise22.mp3
# One tone at three rates: a playlist whose files differ in rate.
for r in 44100 48000 22050; do sox -n -r $r -c 2 -b 16 tone660_$r.wav synth 0.5 sine 660 gain -3; done
# Extensions that lie: the contents decide.
cp tone.wav wav_named.mp3
cp id3.mp3 mp3_named.wav
printf 'Ogg' > short.ogg
# An Ogg stream that holds Opus, not Vorbis: one page with an OpusHead packet.
printf 'OggS\000\002\000\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\000\000\000\001\023OpusHead\001\002\000\000\104\254\000\000\000\000\000' > opus.ogg
if [ "${2:-}" = bench ]; then
  # The benchmark's songs: ten seconds at 48 kHz in each format, and a
  # three-minute MP3 to jump about in.
  sox -n -r 48000 -c 2 -b 16 bench.wav synth 10 sine 300 sine 500 gain -6
  flac -s -f -o bench.flac bench.wav
  oggenc -Q -q 4 -o bench.ogg bench.wav
  lame --silent -b 192 bench.wav bench.mp3
  sox -n -r 48000 -c 2 -b 16 long.wav synth 180 sine 300 sine 500 gain -6
  lame --silent -b 128 long.wav long.mp3
  rm long.wav
fi
touch fixtures.stamp

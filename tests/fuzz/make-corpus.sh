#!/usr/bin/env bash
# Writes the seed corpus of the schedule loader's fuzzer into corpus/: a few
# bs.dat files of 328-byte records (length byte and 50 bytes of title, 5 fill,
# 8-byte stored time, done, length byte and 255 bytes of ring, 7 fill).
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p corpus

zeros() { head -c "$1" /dev/zero; }

# The bytes of a printf format, padded with zeros to $2 bytes.
padded() {
    local n
    n=$(printf "$1" | wc -c)
    printf "$1"
    zeros $(($2 - n))
}

byte() { printf "\\x$(printf %02x "$1")"; }

# record TITLE_LENGTH TITLE STORED_TIME RING_LENGTH RING [DONE]
# TITLE, STORED_TIME (8 bytes, little-endian) and RING are printf formats.
record() {
    byte "$1"
    padded "$2" 50
    zeros 5
    printf "$3"
    byte "${6:-0}"
    byte "$4"
    padded "$5" 255
    zeros 7
}

quarter_past_seven='\x00\x00\x00\x00\x00\x00\xd4\x3f' # 0.3125
half='\x00\x00\x00\x00\x00\x00\xe0\x3f'
minus_quarter='\x00\x00\x00\x00\x00\x00\xd0\xbf'
one_and_quarter='\x00\x00\x00\x00\x00\x00\xf4\x3f'
nan='\x00\x00\x00\x00\x00\x00\xf8\x7f'
ring='/home/user/ring.wav'

# "起床" in GB18030.
record 4 '\xc6\xf0\xb4\xb2' "$quarter_past_seven" ${#ring} "$ring" >corpus/valid-record

{
    record 1 'A' "$half" ${#ring} "$ring" 1
    record 1 'B' "$minus_quarter" 0 ''
    record 1 'C' "$one_and_quarter" 6 '/c.mp3'
    head -c 100 /dev/zero | tr '\0' '\132'
} >corpus/three-records-and-tail

record 3 'nan' "$nan" 0 '' >corpus/nan-time

{
    byte 255
    head -c 50 /dev/zero | tr '\0' '\327'
    zeros 14
    byte 255
    head -c 255 /dev/zero | tr '\0' '\377'
    zeros 7
} >corpus/length-255

# An 'a' and a lone lead byte, as a cut leaves it.
record 2 'a\xd7' "$half" 0 '' >corpus/cut-title

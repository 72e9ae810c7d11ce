#!/bin/sh
# Fails when the binary exports a C++ symbol of namespace webrtc (or rtc)
# that the system audio-processing library defines too: the dynamic linker
# would bind the library's own calls to our code.
# The bridge to the library (system_apm_backend.cpp in the engine's
# archive) compiles the library's own inline code from its headers; those
# copies are the library's, shared with it on purpose, and are let through.
# Usage: check_symbol_clash.sh <binary> <shared library> <engine archive>
set -eu
binary=$1
library=$2
archive=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
nm -D --defined-only "$binary" | awk '{print $NF}' | grep '^_Z' | sort -u > "$tmp/ours"
nm -D --defined-only "$library" | awk '{print $NF}' | grep '^_Z' | sort -u > "$tmp/theirs"
# Every binary exports a few; a test that saw nothing proves nothing.
if [ ! -s "$tmp/ours" ] || [ ! -s "$tmp/theirs" ]; then
  echo "no C++ dynamic symbols read from $binary or $library" >&2
  exit 1
fi
nm -A --defined-only "$archive" | grep 'system_apm_backend\.cpp\.o:' | awk '{print $NF}' | sort -u > "$tmp/bridge"
comm -12 "$tmp/ours" "$tmp/theirs" | comm -23 - "$tmp/bridge" | c++filt | grep -E '^(webrtc|rtc)::' > "$tmp/common" || true
if [ -s "$tmp/common" ]; then
  echo "symbols defined by both $binary and $library:" >&2
  cat "$tmp/common" >&2
  exit 1
fi
echo "no shared webrtc/rtc symbols ($(wc -l < "$tmp/ours") exported C++ symbols checked)"

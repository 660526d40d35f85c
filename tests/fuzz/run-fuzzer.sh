#!/usr/bin/env bash
# run-fuzzer.sh <fuzzer> <seed corpus> <work dir> <seconds>
# Runs one libFuzzer target for a bounded time on a fresh copy of its seed
# corpus, so the checkout never changes. Any crash, leak, timeout, memory blow-up
# or sanitizer report ends it with a failing status; the input that did it is
# left in <work dir> as crash-*, leak-*, timeout-* or oom-*.
set -euo pipefail

fuzzer=$1 seeds=$2 work=$3 seconds=$4

rm -rf "$work"
mkdir -p "$work/corpus"
cp -R "$seeds/." "$work/corpus/"

# A smaller quarantine than the default 256 MiB keeps two fuzzers side by side
# well within the limit; use-after-free is still caught.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=32
# One input may take five seconds at most; the whole run stays within 1 GiB.
exec "$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -malloc_limit_mb=512 \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus"

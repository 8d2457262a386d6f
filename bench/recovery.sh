#!/usr/bin/env bash
# Recovery chips against par2, timed as whole processes with /usr/bin/time; prints markdown rows
# for BENCHMARKS.md. A 1 GiB source in 100 MiB chips (11 chips), on tmpfs and on the disk:
#   split with K = 0, 1, 2, 4 recovery chips, the encode rate alone, repair of one and of two
#   missing chips of a set with K = 2, and par2 with the same protection (one chip: 100 of 1 MiB
#   recovery blocks; two chips: 200) creating and repairing.
# Usage: bench/recovery.sh [BUILD_DIR] [RUNS]   (default build, 3 runs; the median is shown)
# par2 takes tens of seconds a run: PAR2_RUNS (default 1) runs of it, on PAR2_MEDIA (default
# "tmpfs"; "tmpfs disk" for both).
# On the disk the source and outputs are evicted from the page cache before every run
# (dd iflag=nocache), and every program's outputs are flushed before it ends (tarvex-cli flushes
# its own; par2 is followed by sync of its outputs, inside the timed command).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
par2_runs=${PAR2_RUNS:-1}
par2_media=${PAR2_MEDIA:-tmpfs}
cli="$build/bin/tarvex-cli"
size=$((1 << 30))

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# time_runs PREPARE COMMAND...: median wall seconds and peak KiB of RUNS runs, PREPARE before each.
time_runs() {
  local prepare=$1; shift
  local walls=() peaks=()
  for _ in $(seq "$runs"); do
    eval "$prepare"
    /usr/bin/time -f "%e %M" -o /tmp/recovery-bench.time "$@" >/dev/null 2>&1 || true
    read -r wall peak </tmp/recovery-bench.time
    walls+=("$wall"); peaks+=("$peak")
  done
  echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${peaks[@]}" | median)"
}

evict() { for f in "$@"; do [ -f "$f" ] && dd if="$f" iflag=nocache count=0 status=none; done; true; }

echo "| Operation | Medium | Wall (median of $runs) | vs plain split | Peak memory |"
echo "|---|---|---|---|---|"
for medium in tmpfs disk; do
  if [ "$medium" = tmpfs ]; then root=/dev/shm/tarvex-recovery-bench; else root="$build/recovery-bench"; fi
  rm -rf "$root"; mkdir -p "$root/set" "$root/par"
  head -c "$size" /dev/urandom >"$root/src.bin"
  base="$root/set/src.bin"
  plain=""
  for k in 0 1 2 4; do
    args=(split "$root/src.bin" --size 100 --to "$root/set")
    [ "$k" -gt 0 ] && args+=(--recovery "$k")
    read -r wall peak < <(time_runs "rm -f $root/set/*; sync; evict $root/src.bin" "$cli" "${args[@]}")
    [ -z "$plain" ] && plain=$wall
    echo "| split, K = $k | $medium | $wall s | $(awk "BEGIN {printf \"%.2f\", $plain / $wall}") | $((peak / 1024)) MiB |"
  done
  # The repairs are of a set made with K = 2 (the loop above ends with K = 4).
  rm -f "$root"/set/*
  "$cli" split "$root/src.bin" --size 100 --to "$root/set" --recovery 2 >/dev/null
  for lost in 1 2; do
    remove="rm -f $base.D05"; [ "$lost" = 2 ] && remove="$remove $base.D09"
    read -r wall peak < <(time_runs "$remove; rm -f $base.*.bad*; sync; evict $base.*" "$cli" repair "$base.DQK")
    echo "| repair, $lost missing of K = 2 | $medium | $wall s | | $((peak / 1024)) MiB |"
  done
  # par2 with the same protection: recovery blocks of 1 MiB, as many as one (two) chips hold.
  if [[ " $par2_media " != *" $medium "* ]]; then rm -rf "$root"; continue; fi
  saved_runs=$runs; runs=$par2_runs
  cp "$base".D?? "$root/par/"; rm -f "$root/par/"*.DQK
  for lost in 1 2; do
    blocks=$((100 * lost))
    read -r wall peak < <(time_runs "rm -f $root/par/*.par2; sync; evict $root/par/*" \
      sh -c "par2 create -q -q -s1048576 -c$blocks -n1 $root/par/set.par2 $root/par/src.bin.D?? && sync -f $root/par")
    echo "| par2 create, $lost chip(s) of protection | $medium | $wall s | | $((peak / 1024)) MiB |"
    read -r wall peak < <(time_runs "rm -f $root/par/src.bin.D05 $root/par/src.bin.D09.1; [ $lost = 2 ] && rm -f $root/par/src.bin.D09; sync; evict $root/par/*" \
      sh -c "par2 repair -q -q $root/par/set.par2 && sync -f $root/par")
    echo "| par2 repair, $lost missing | $medium | $wall s | | $((peak / 1024)) MiB |"
  done
  runs=$saved_runs
  rm -rf "$root"
done
echo
"$build/bin/tarvex_bench_encode"

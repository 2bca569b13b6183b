#!/usr/bin/env bash
# Builds the inflate benchmark's corpus: about 200 MB of real files from /usr/share and /usr/lib
# (every n-th file of the sorted list, n chosen for the size), copied with fixed dates and
# packed with `zip -X -6`. Usage: make_deflate_corpus.sh OUTPUT.zip [BYTES] (kept when it
# exists; BYTES, about how much to take, 200000000 unless given).
set -euo pipefail
out=$1
size=${2:-200000000}
[ -f "$out" ] && exit 0
export LC_ALL=C
work="$out.d"
rm -rf "$work"
mkdir -p "$work/files"

find /usr/share /usr/lib -type f -size -8M -readable -printf '%s\t%p\n' 2>/dev/null |
  grep -v $'\t.*[[:space:]].*' | sort -t $'\t' -k2 >"$work/all.tsv" || true
total=$(awk -F'\t' '{s += $1} END {printf "%d", s}' "$work/all.tsv")
stride=$(((total + size - 1) / size))
awk -F'\t' -v stride="$stride" 'NR % stride == 0 {print $2}' "$work/all.tsv" >"$work/list.txt"
xargs -d '\n' cp --parents -t "$work/files" <"$work/list.txt"
find "$work/files" -exec touch -h -d '2001-02-03 04:05:06' {} +
(cd "$work/files" && find . -type f | sort | zip -X -6 -q "$out.tmp" -@)
mv "$out.tmp" "$out"
rm -rf "$work"
ls -l "$out"

#!/usr/bin/env bash
# mkcatalogue build of a large catalogue: a CSV of ROWS rows (default 1,000,000: 500 groups of
# a heading and 1,999 pieces, titles and sizes of ordinary length, about 70 MB; at most 2,592,000
# rows) written once
# into WORK_DIR, then built RUNS times; each run's wall-clock and processor (user + system)
# seconds and peak resident memory (from /usr/bin/time -v) are printed, then their medians. On a
# busy machine the processor seconds are the figure to compare.
#
# Usage: mkcatalogue_build.sh MKCATALOGUE WORK_DIR [ROWS] [RUNS]
set -euo pipefail

tool=$(realpath "$1")
work=$(realpath -m "$2")
rows=${3:-1000000}
runs=${4:-3}

mkdir -p "$work"
csv="$work/catalogue-$rows.csv"
if [ ! -f "$csv" ]; then
  awk -v rows="$rows" -v symbols=0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ 'BEGIN {
    print "grupo,num,Titulo,medidas,precio"
    for (n = 0; n < rows; ++n) {
      group = int(n / 2000); piece = n % 2000
      code = substr(symbols, int(group / 36) % 36 + 1, 1) substr(symbols, group % 36 + 1, 1)
      if (piece == 0) { printf "%s,000,Grupo %s de relieves y medallones,,\n", code, code; continue }
      printf "%s,%0" (piece < 1000 ? 3 : 4) "d,Medallón %d con marco de hojas y peana,%d x %d cm,%d.%02d\n", code, piece, n, 20 + piece % 40, 30 + piece % 25, 10 + piece, piece % 100
    }
  }' >"$csv.tmp"
  mv "$csv.tmp" "$csv"
fi
echo "$csv: $(stat -c %s "$csv") bytes, $rows rows"

seconds=()
processor=()
megabytes=()
for ((run = 1; run <= runs; ++run)); do
  rm -f "$work/out.mdb"
  if ! /usr/bin/time -v -o "$work/time.txt" "$tool" build "$csv" "$work/out.mdb" >/dev/null 2>"$work/errors.txt"; then
    head -5 "$work/errors.txt"
    exit 1
  fi
  report=$(cat "$work/time.txt")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s }' <<<"$report")
  cpu=$(awk -F': ' '/(User|System) time/ { s += $2 } END { printf "%.2f", s }' <<<"$report")
  peak=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' <<<"$report")
  echo "run $run: ${wall} s, ${cpu} s processor, ${peak} MB peak"
  seconds+=("$wall")
  processor+=("$cpu")
  megabytes+=("$peak")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median: $(median "${seconds[@]}") s, $(median "${processor[@]}") s processor, $(median "${megabytes[@]}") MB peak, $(stat -c %s "$work/out.mdb") bytes written"

#!/usr/bin/env bash
# unpack beside Info-ZIP unzip, bsdtar (libarchive) and 7-Zip on about 200 MB of real files,
# side by side in one run: testing the deflated archive, extracting it into fresh folders and
# over an earlier extraction of it (every file replaced), extracting a stored copy beside
# `cp -r` of the same tree, and unpack's peak memory.
#
# Usage: archive_tools.sh UNPACK DEFLATE_ZIP WORK_DIR [RUNS]
#   UNPACK       the unpack program
#   DEFLATE_ZIP  the deflated corpus, built by make_deflate_corpus.sh when missing
#   WORK_DIR     where the unpacked tree, the stored copy and the outputs go (kept between runs)
#   RUNS         rounds of measurements (default 5); the tools take turns in each round, so
#                that a busy machine slows them alike, and medians are reported
#
# Prints the median wall-clock and CPU (user + system) seconds of each command and its ratio to
# unzip's (1.0); the stored extractions are also given as a ratio to `cp -r`.
set -euo pipefail

unpack=$(realpath "$1")
deflate_zip=$(realpath -m "$2")
work=$(realpath -m "$3")
runs=${4:-5}
here=$(dirname "$(realpath "$0")")
sevenzip=$(command -v 7z || command -v 7zz)

"$here/make_deflate_corpus.sh" "$deflate_zip" >/dev/null
mkdir -p "$work"
cd "$work"
# The tree the archive holds, and the same tree stored (method 0), with the same fixed dates.
if [ ! -d tree ]; then
  rm -rf tree.tmp
  unzip -q "$deflate_zip" -d tree.tmp
  mv tree.tmp tree
fi
if [ ! -f stored.zip ]; then
  (cd tree && find . -type f | LC_ALL=C sort | zip -X -0 -q ../stored.zip.tmp -@)
  mv stored.zip.tmp stored.zip
fi

# One measurement: NAME COMMAND... run with a fresh, empty "out" folder (one that an untimed
# unzip has filled from the deflated archive when NAME starts with "over"); wall and CPU seconds
# and the peak resident set go to times.tsv.
measure() {
  local name=$1
  shift
  rm -rf out
  mkdir out
  if [[ $name == over* ]]; then unzip -qo "$deflate_zip" -d out; fi
  /usr/bin/time -o time.txt -f "%e %U %S %M" "$@" >/dev/null 2>errors.txt ||
    { echo "$name failed:" >&2; cat errors.txt >&2; exit 1; }
  read -r wall user system rss <time.txt
  printf '%s\t%s\t%s\t%s\n' "$name" "$wall" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$rss" >>times.tsv
}

rm -f times.tsv
for ((round = 1; round <= runs; round++)); do
  echo "round $round of $runs" >&2
  measure "test unzip -tq" unzip -tq "$deflate_zip"
  measure "test unpack -t" "$unpack" -t -q "$deflate_zip"
  measure "test bsdtar -xOf" bsdtar -xOf "$deflate_zip"
  measure "test 7z t" "$sevenzip" t "$deflate_zip"
  measure "extract unzip -qo" unzip -qo "$deflate_zip" -d out
  measure "extract unpack -o" "$unpack" -q -o "$deflate_zip" -d out
  measure "extract bsdtar -xf" bsdtar -xf "$deflate_zip" -C out
  measure "extract 7z x" "$sevenzip" x -y -oout "$deflate_zip"
  measure "over unzip -qo" unzip -qo "$deflate_zip" -d out
  measure "over unpack -o" "$unpack" -q -o "$deflate_zip" -d out
  measure "over bsdtar -xf" bsdtar -xf "$deflate_zip" -C out
  measure "over 7z x" "$sevenzip" x -y -oout "$deflate_zip"
  measure "stored unzip -qo" unzip -qo stored.zip -d out
  measure "stored unpack -o" "$unpack" -q -o stored.zip -d out
  measure "stored cp -r" cp -r tree out/tree
done
rm -rf out time.txt errors.txt

python3 - "$work/times.tsv" <<'EOF'
import statistics
import sys

rows = {}
for line in open(sys.argv[1]):
    name, wall, cpu, rss = line.rstrip("\n").split("\t")
    rows.setdefault(name, []).append((float(wall), float(cpu), int(rss)))

def median(name, column):
    return statistics.median(r[column] for r in rows[name])

print(f"{'command':24} {'wall s':>8} {'cpu s':>8} {'wall/unzip':>11} {'cpu/unzip':>10} {'peak MB':>8}")
for group in ("test", "extract", "over", "stored"):
    base = next(n for n in rows if n.startswith(group + " unzip"))
    for name in (n for n in rows if n.startswith(group + " ")):
        wall, cpu = median(name, 0), median(name, 1)
        peak = max(r[2] for r in rows[name]) / 1024
        print(f"{name:24} {wall:8.2f} {cpu:8.2f} {wall / median(base, 0):11.2f} "
              f"{cpu / median(base, 1):10.2f} {peak:8.1f}")
    print()

cp = "stored cp -r"
for name in ("stored unzip -qo", "stored unpack -o"):
    print(f"{name} / cp -r: wall {median(name, 0) / median(cp, 0):.2f}, "
          f"cpu {median(name, 1) / median(cp, 1):.2f}")
peak = max(r[2] for n, rs in rows.items() if "unpack" in n for r in rs) / 1024
print(f"unpack peak memory: {peak:.1f} MB")
print()
print("targets: unpack -t <= 0.30 of unzip -tq; extraction <= 0.50 of unzip -qo into an empty "
      "folder, <= 0.60 over an earlier extraction; stored extraction <= 1.2 x cp -r; "
      "peak memory < 16 MB")
EOF

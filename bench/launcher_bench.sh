#!/usr/bin/env bash
# The launcher beside Info-ZIP on a disc whose archive holds about 100 MB of real files (the
# deflate corpus script's files, side by side in one folder as a disc's content is), side by
# side in one run:
#   first   extractor started from a CD-ROM drive into an empty working folder (the scratch
#           copy of the disc, the extraction, the viewer installed and started), beside
#           `unzip -q` of the same archive with the standard signatures into a fresh folder;
#   second  extractor again into that working folder, nothing new: the time until the viewer
#           starts, measured as the launcher's whole run (it ends as soon as the viewer started).
#
# Usage: launcher_bench.sh BIN_DIR WORK_DIR [RUNS]
#   BIN_DIR   where extractor and mkdisc are
#   WORK_DIR  the corpus, content, disc and working folders (kept between runs)
#   RUNS      rounds (default 5); the commands take turns in each round, medians are reported
set -euo pipefail

bin=$(realpath "$1")
work=$(realpath -m "$2")
runs=${3:-5}
here=$(dirname "$(realpath "$0")")

mkdir -p "$work"
cd "$work"
"$here/make_deflate_corpus.sh" "$work/corpus.zip" 100000000 >/dev/null

# The content: every corpus file under a flat name (folder separators and characters Windows
# names cannot hold become "_", clashes without regard to case get a number), its date kept;
# the viewer, a program that ends at once, and the list naming it.
if [ ! -f content/clist.dat ]; then
  rm -rf content content.tmp
  python3 - corpus.zip content.tmp <<'PYTHON'
import os, shutil, sys, time, zipfile
source, target = sys.argv[1:3]
os.makedirs(target)
seen = set()
with zipfile.ZipFile(source) as archive:
    for info in archive.infolist():
        if info.is_dir():
            continue
        flat = "".join("_" if c in '/\\:*?"<>|' or ord(c) < 32 else c
                       for c in info.filename.strip("/"))[-200:]
        name, n = flat, 1
        while name.upper() in seen:
            name, n = f"{n}_{flat}", n + 1
        seen.add(name.upper())
        path = os.path.join(target, name)
        with archive.open(info) as data, open(path, "wb") as out:
            shutil.copyfileobj(data, out)
        stamp = time.mktime(info.date_time + (0, 0, -1))
        os.utime(path, (stamp, stamp))
with open(os.path.join(target, "VIEWER.UZY"), "w") as viewer:
    viewer.write("#!/bin/sh\nexit 0\n")
os.chmod(os.path.join(target, "VIEWER.UZY"), 0o755)
with open(os.path.join(target, "clist.dat"), "w") as listing:
    listing.write("VIEWER.UZY\r\n")
PYTHON
  mv content.tmp content
fi

# The disc, and a copy of it with the standard record signatures for unzip.
"$bin/mkdisc" --launcher "$bin/extractor" --content content --out disc >/dev/null
python3 - disc/extractor standard.zip <<'PYTHON'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
end = len(data) - 22
count, _, offset = struct.unpack_from("<HII", data, end + 10)
data[end:end + 4] = b"PK\x05\x06"
for _ in range(count):
    names = struct.unpack_from("<HHH", data, offset + 28)
    local = struct.unpack_from("<I", data, offset + 42)[0]
    data[offset:offset + 4] = b"PK\x01\x02"
    data[local:local + 4] = b"PK\x03\x04"
    offset += 46 + sum(names)
open(sys.argv[2], "wb").write(data)
PYTHON
entries=$(unzip -Z1 standard.zip | wc -l)
bytes=$(unzip -Zt standard.zip | awk '{print $3}')
echo "disc: $(stat -c %s disc/extractor) bytes, $entries entries, $bytes bytes uncompressed" >&2

# The launcher's sandbox: the disc folder is drive E:, a CD-ROM; temporary and system folders,
# registry and semaphores in the work folder; no display, so no splash and no message boxes.
export YESARIA_DRIVES="C=/;E=$work/disc:cdrom"
export TMPDIR="$work/temp" YESARIA_SYSTEM_DIR="$work/system" XDG_RUNTIME_DIR="$work/locks"
export YESARIA_REGISTRY="$work/registry.reg"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p -m 700 locks

# One measurement: NAME COMMAND..., wall-clock microseconds and CPU seconds (user + system,
# the figure to compare on a busy machine) to times.tsv.
measure() {
  local name=$1
  shift
  local start end user system
  start=$(date +%s%N)
  /usr/bin/time -o cpu.txt -f "%U %S" "$@" >/dev/null 2>errors.txt ||
    { echo "$name failed:" >&2; cat errors.txt >&2; exit 1; }
  end=$(date +%s%N)
  read -r user system <cpu.txt
  printf '%s\t%s\t%s\n' "$name" "$(((end - start) / 1000))" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" >>times.tsv
}

fresh() {
  rm -rf "$@"
  mkdir -p -m 700 "$@"
}

rm -f times.tsv
for ((round = 1; round <= runs; round++)); do
  echo "round $round of $runs" >&2
  fresh temp system
  measure "first extractor" disc/extractor
  fresh out
  measure "first unzip -q" unzip -q standard.zip -d out
  measure "second extractor" disc/extractor
done
rm -rf out errors.txt cpu.txt

python3 - times.tsv <<'PYTHON'
import statistics, sys
wall, cpu = {}, {}
for line in open(sys.argv[1]):
    name, micro, seconds = line.split("\t")
    wall.setdefault(name, []).append(int(micro) / 1000)
    cpu.setdefault(name, []).append(float(seconds) * 1000)
print(f"{'':18} {'wall ms':>9} {'min':>8} {'max':>8} {'cpu ms':>8}")
for name in wall:
    print(f"{name:18} {statistics.median(wall[name]):9.1f} {min(wall[name]):8.1f} "
          f"{max(wall[name]):8.1f} {statistics.median(cpu[name]):8.0f}")
first, unzip = (statistics.median(wall[n]) for n in ("first extractor", "first unzip -q"))
first_cpu, unzip_cpu = (statistics.median(cpu[n]) for n in ("first extractor", "first unzip -q"))
print(f"first run, extractor / unzip -q: wall {first / unzip:.2f}, cpu {first_cpu / unzip_cpu:.2f}"
      " (target within 1.2)")
print(f"second run, until the viewer starts: {statistics.median(wall['second extractor']):.1f} ms"
      " (target under 100)")
PYTHON

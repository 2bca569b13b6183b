#!/usr/bin/env bash
# The sample disc made portable, with its ISO image, run where none of our libraries are: a root
# folder that holds only the disc (as the image gives it back) and the system libraries a
# desktop has, copied from this machine, with the fonts. There, as root in a private mount
# namespace, the launcher runs from the disc as CD-ROM drive D:, installs, and starts the viewer
# without a display; then the viewer's own code, run with the environment the launcher gave the
# viewer, opens the catalogue and prints its tree.
#
#   portable_disc_test.sh BIN_DIR SAMPLE_DIR CATALOGUE_CSV CATALOGUE_PROBE WORK_DIR
#
# SAMPLE_DIR is the sample disc's content as the build made it, CATALOGUE_CSV the catalogue its
# database was built from.
#
# Exit status 77 (skipped) when not root or when chroot is not allowed here, except under
# CI=true, where that is a failure.
set -euo pipefail

bin=$1 sample=$2 catalogue=$3 probe=$4 work=$5
disc=$work/disc
iso=$work/disc.iso
root=$work/root
label=YESARIA_TEST
timeout=30 # seconds any one step may take

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  [ "${CI:-}" != true ] || fail "$* (CI must run this test)"
  echo "SKIP: $*"
  exit 77
}

[ "$(id -u)" -eq 0 ] || skip "the portable-disc test needs root, for chroot"
unshare --mount chroot / true 2>/dev/null || skip "chroot in a private mount namespace is not allowed here"

# The processes that run inside the root, found by their root folder.
inside_root() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && echo "${process#/proc/}"
  done
  return 0
}
cleanup() {
  local pid
  for pid in $(inside_root); do
    kill -KILL "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work"

echo "== mkdisc --portable --iso"
"$bin/mkdisc" --portable --iso "$iso" --label "$label" --launcher "$bin/extractor" \
  --content "$sample/content" --data "$sample/Yesaria" --splash "$sample/wait.bmp" --out "$disc"

echo "== the image"
xorriso -indev "$iso" -pvd_info 2>/dev/null | grep -q "^Volume Id *: $label\$" ||
  fail "the image's volume label is not $label"
diff <(cd "$disc" && find . -mindepth 1 | sed 's|^\./||' | sort) \
  <(bsdtar -tf "$iso" | sed 's|/$||' | grep -v '^\.$' | sort) ||
  fail "the image lists other files than the disc folder"
mkdir -p "$root/cd"
bsdtar -xf "$iso" -C "$root/cd"
diff -r "$disc" "$root/cd" || fail "the image's files differ from the disc folder's"
diff <(cd "$disc" && find . -type f -perm -u+x | sort) \
  <(cd "$root/cd" && find . -type f -perm -u+x | sort) ||
  fail "the image's programs are not the disc folder's programs"

echo "== the root: the disc and the machine's system libraries"
# What the disc's programs load that the disc does not carry: the libraries it leaves to the
# machine and their own needs.
mapfile -t system_libraries < <(
  for object in "$root/cd/extractor" "$sample/content/YESARIA.UZY" "$sample/content/MOLDCAT.DLL" \
    $(find "$root/cd/lib" -name '*.so*'); do
    LD_LIBRARY_PATH=$root/cd/lib ldd "$object"
  done | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' |
    grep -v "^$root/" | sort -u
)
for library in "${system_libraries[@]}"; do
  case ${library##*/} in
    libQt6* | libmdb* | libsqlite3* | libglib* | libstdc++* | libacl* | libjpeg* | libz.so*)
      fail "the disc takes ${library##*/} from the machine instead of carrying it" ;;
  esac
  cp -L --parents "$library" "$root/"
done
echo "system libraries: ${system_libraries[*]##*/}"
# Fonts, which a desktop has; Qt finds them through the machine's fontconfig.
cp -rL --parents /etc/fonts /usr/share/fonts/truetype/liberation "$root/"
mkdir -p "$root/proc" "$root/dev" "$root/tmp" "$root/run" "$root/home" "$root/system"
touch "$root/dev/null"
chmod 700 "$root/run"

# Runs $@ inside the root with only the environment given before it (NAME=VALUE words), as
# root in a mount namespace of its own, with /proc and /dev/null.
in_root() {
  local environment=()
  while [[ $1 == *=* ]]; do
    environment+=("$1")
    shift
  done
  env -i "${environment[@]}" "$(command -v unshare)" --mount "$(command -v sh)" -c '
    root=$1
    shift
    mount -t proc proc "$root/proc" && mount --bind /dev/null "$root/dev/null" &&
      exec chroot "$root" "$@"' in_root "$root" "$@"
}

echo "== the launcher from D:, a CD-ROM drive"
# Qt reports every plugin folder it searches.
launcher_environment=(QT_QPA_PLATFORM=offscreen QT_DEBUG_PLUGINS=1 HOME=/home TMPDIR=/tmp XDG_RUNTIME_DIR=/run
  "YESARIA_DRIVES=C=/;D=/cd:cdrom" YESARIA_SYSTEM_DIR=/system YESARIA_REGISTRY=/home/registry.reg)
started=$SECONDS
in_root "${launcher_environment[@]}" /cd/extractor >"$work/launcher.log" 2>&1 ||
  fail "the launcher ended with status $? in the root: $(cat "$work/launcher.log")"
[ -f "$root/system/MOLDCAT.DLL" ] || fail "the launcher did not install the sample component"

viewer=
deadline=$((SECONDS + timeout))
until [ -n "$viewer" ]; do
  ((SECONDS < deadline)) || fail "the viewer did not start within ${timeout}s"
  for pid in $(inside_root); do
    [[ $(readlink "/proc/$pid/exe") == */YESARIA.UZY ]] && viewer=$pid
  done
  sleep 0.2
done
echo "viewer: $(tr '\0' ' ' <"/proc/$viewer/cmdline")(pid $viewer)"
tr '\0' '\n' <"/proc/$viewer/cmdline" | grep -qxF '/CDROM=D:\' ||
  fail "the viewer was not told it runs from the CD-ROM drive D:"
viewer_environment=$(tr '\0' '\n' <"/proc/$viewer/environ")
grep -qx 'LD_LIBRARY_PATH=/cd/lib' <<<"$viewer_environment" &&
  grep -qx 'QT_PLUGIN_PATH=/cd/lib/plugins' <<<"$viewer_environment" &&
  grep -qx 'YESARIA_QT_PLUGINS=/cd/lib/plugins' <<<"$viewer_environment" ||
  fail "the viewer did not get the disc's library and plugin folders: $viewer_environment"

# The title picture is a JPEG from the data folder: once Qt's JPEG plugin is in the viewer, the
# viewer has found D:\Yesaria and shown it. Every library it has loaded must come from the
# disc or from the system libraries of the root.
deadline=$((SECONDS + timeout))
until grep -q "$root/cd/lib/plugins/imageformats/libqjpeg.so" "/proc/$viewer/maps"; do
  ((SECONDS < deadline)) || fail "the viewer did not load the title picture within ${timeout}s"
  kill -0 "$viewer" 2>/dev/null || fail "the viewer ended: $(cat "$work/launcher.log")"
  sleep 0.2
done
awk '$6 ~ /\.so/ { print $6 }' "/proc/$viewer/maps" | sort -u >"$work/viewer-libraries.txt"
for library in libQt6Widgets.so.6 libmdb.so.3 libsqlite3.so.0 plugins/platforms/libqoffscreen.so; do
  grep -qx "$root/cd/lib/$library" "$work/viewer-libraries.txt" ||
    fail "the viewer did not load $library from the disc: $(cat "$work/viewer-libraries.txt")"
done
if grep -v "^$root/" "$work/viewer-libraries.txt"; then
  fail "the viewer loaded the libraries above from outside the root"
fi
# Beside the disc's folder Qt looks only in the viewer's own, the working folder /tmp, never in
# the machine's Qt.
if grep 'checking directory path' "$work/launcher.log" | grep -v -e '"/cd/lib/plugins/' -e '"/tmp/'; then
  fail "the viewer searched the plugin folders above, outside the disc and its working folder"
fi
grep -q 'checking directory path "/cd/lib/plugins/' "$work/launcher.log" ||
  fail "the viewer did not report its plugin search: $(cat "$work/launcher.log")"
# The intro ends after five seconds on the menu; the viewer must still be there.
sleep $((started + 7 - SECONDS > 0 ? started + 7 - SECONDS : 0))
kill -0 "$viewer" 2>/dev/null || fail "the viewer ended after its intro: $(cat "$work/launcher.log")"

echo "== the catalogue, read with the viewer's environment"
cp "$probe" "$root/catalogue_probe"
mapfile -d '' -t probe_environment <"/proc/$viewer/environ"
in_root "${probe_environment[@]}" /catalogue_probe /tmp/catalogue.png >"$work/probe.out" \
  2>"$work/probe.err" || fail "the catalogue probe failed: $(cat "$work/probe.err")"
cat "$work/probe.out"
grep -qxF 'data folder: D:\Yesaria' "$work/probe.out" || fail "the data folder was not D:\\Yesaria"
# The first group's heading and the last piece of the sample catalogue are in the tree.
mapfile -t titles < <(python3 -c '
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding="utf-8")))
print(next(r["Titulo"] for r in rows if r["num"] == "000"))
print(rows[-1]["Titulo"])' "$catalogue")
for title in "${titles[@]}"; do
  grep -qxF "node: $title" "$work/probe.out" || fail "the catalogue tree lacks \"$title\""
done
cp "$root/tmp/catalogue.png" "$work/catalogue.png"
echo "PASS: the catalogue screen inside the root: $work/catalogue.png"

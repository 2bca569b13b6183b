#!/usr/bin/env bash
# Builds the Debian package from the normal build (build/, made by ./test.sh) and checks it
# without installing it: each file where it belongs and nothing elsewhere, the dependencies
# found, and `unpack --version` running from the unpacked package.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check_package: $*" >&2
  exit 1
}

rm -f build/yesaria_*.deb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd build && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(echo build/yesaria_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
root=$work/package
dpkg-deb -x "$deb" "$root"

expected=(usr/share/doc/yesaria/README.md)
for program in extractor yesaria unpack mkdisc mkcatalogue rtfview; do
  expected+=("usr/bin/$program")
done
for program in extractor yesaria unpack mkdisc mkcatalogue rtfview; do
  expected+=("usr/share/doc/yesaria/$program/README.md")
done
for tool in unpack mkdisc mkcatalogue rtfview; do
  page="usr/share/man/man1/$tool.1.gz"
  expected+=("$page")
  [ -f "$root/$page" ] && zcat "$root/$page" | grep -q '^\.SH SYNOPSIS' ||
    fail "no manual page $page"
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "$file is missing"
done
for program in extractor yesaria unpack mkdisc mkcatalogue rtfview; do
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
stray=$(cd "$root" && find . -type f | sed 's|^\./||' |
  grep -Ev '^usr/(bin/[a-z]+|share/man/man1/[a-z]+\.1\.gz|share/doc/yesaria/.+)$' || true)
[ -z "$stray" ] || fail "files outside their places: $stray"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libmdb3 libsqlite3-0 libacl1; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

version=$(dpkg-deb -f "$deb" Version)
answer=$("$root/usr/bin/unpack" --version) || fail "unpack --version failed"
[ "$answer" = "unpack $version" ] || fail "unpack --version says \"$answer\", not \"unpack $version\""
echo "check_package: $deb: $(cd "$root" && find . -type f | wc -l) files in place, $answer"

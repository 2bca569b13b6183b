#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks, the demo and the
# Debian package need.
# Quiet and quick when everything is present; runs `apt-get update` only when something is
# missing. Safe to run again.
set -euo pipefail

packages=(
  # build and test
  cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libclang-rt-14-dev libfuzzer-14-dev
  # viewer: widgets, JPEG, fonts of the layouts, headless display and screenshots for the demo
  qt6-base-dev libqt6gui6 fonts-liberation fontconfig xvfb xdotool xauth imagemagick
  # rich-text documents: Chinese, Japanese and Korean text, the metric twin of Calibri
  fonts-wqy-microhei fonts-crosextra-carlito
  # catalogue database: Access reader, SQL engine
  mdbtools mdbtools-dev libglib2.0-dev libsqlite3-dev
  # launcher: access-control lists, extended attributes, deflate for the disc builder
  libacl1-dev acl attr zlib1g-dev
  # portable discs and their images: strip for the programs, xorriso for ISO 9660
  binutils xorriso
  # the Debian package: dpkg-shlibdeps finds its dependencies
  dpkg-dev
  # peers for tests and benchmarks
  unzip zip 7zip libarchive-tools libdeflate-dev python3 hyperfine time nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# npm installs the independent Access reader the tests check written files with; Debian's
# nodejs comes without it, while other nodejs builds carry it.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: a normal optimised build (build/)
# and a clang build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), which
# also builds the fuzz targets and runs each of them briefly. Warnings are errors in both.
#
# The shared corpus (archives, databases and documents made by other programs) is read from
# $YESARIA_CORPUS, else from ../shared/corpus beside the repository. Without it the tests that
# read it are skipped; with CI=true its absence is an error.
#
# Every process the suite starts carries a mark in its environment; one still running after
# the tests fails the run.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

export YESARIA_CORPUS="${YESARIA_CORPUS:-$(cd .. && pwd)/shared/corpus}"
if [ ! -f "$YESARIA_CORPUS/zip/MANIFEST.tsv" ] || [ ! -d "$YESARIA_CORPUS/mdb" ] ||
  [ ! -d "$YESARIA_CORPUS/rtf" ]; then
  if [ "${CI:-}" = true ]; then
    echo "test.sh: no corpus in $YESARIA_CORPUS; CI runs every test, so YESARIA_CORPUS must name" \
      "the shared corpus (zip/MANIFEST.tsv, mdb/, rtf/)" >&2
    exit 1
  fi
  echo "== no corpus in $YESARIA_CORPUS: the tests that read it are skipped" \
    "(set YESARIA_CORPUS to the shared corpus, a folder holding zip/MANIFEST.tsv, mdb/ and rtf/)"
fi

# The mark is exported by this shell, so it is in the environment of every program the shell
# starts but not in the shell's own (which /proc shows as the shell was started).
export YESARIA_TEST_RUN="$$.$(date +%s%N)"

# The processes that carry the mark, as "PID COMMAND LINE" lines.
leftovers() {
  local environ pid
  for environ in $(env -u YESARIA_TEST_RUN grep -lsz "^YESARIA_TEST_RUN=$YESARIA_TEST_RUN\$" \
    /proc/[0-9]*/environ); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done
}

# Fails the run when a process started by the tests is still running a while after them; the
# leftovers are ended, so that the next run starts clean.
check_leftovers() {
  local left=""
  for _ in $(seq 50); do
    left=$(leftovers)
    [ -z "$left" ] && return 0
    sleep 0.2
  done
  echo "test.sh: processes started by the tests are still running:" >&2
  echo "$left" >&2
  while read -r pid _; do kill -KILL "$pid" 2>/dev/null || true; done <<<"$left"
  return 1
}

run_tests() {
  local status=0
  ctest --test-dir "$1" --output-on-failure -j "$jobs" || status=$?
  check_leftovers || status=1
  return "$status"
}

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYESARIA_WERROR=ON \
  -DYESARIA_CORPUS_DIR="$YESARIA_CORPUS" >/dev/null
cmake --build build -j "$jobs"
run_tests build

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYESARIA_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DYESARIA_SANITIZE=ON \
  -DYESARIA_CORPUS_DIR="$YESARIA_CORPUS" >/dev/null
cmake --build build-asan -j "$jobs"
run_tests build-asan

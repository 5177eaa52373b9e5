#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang and its sanitizers, seeds them
# with files made by the project's own writers (and the kept hostile files), then runs
# every harness for the given number of seconds, four at a time.
#   tools/fuzz.sh [seconds=600]
# A finding (crash, leak, allocation over 1 GB, one input over 10 s) is left in
# build-fuzz/findings/<harness>/ and makes the script fail.
#
#   tools/fuzz.sh --unit [ctest pattern]
# Builds the tree and its unit-test programs with AddressSanitizer and UBSan (clang, into
# build-asan/, ASAN_JOBS=3 jobs at low priority; ASAN_TARGETS narrows what is built) and
# runs the unit tests that match the pattern (all but the end-to-end checks by default),
# as many at a time, at low priority too. Any report fails the run. Leaks are left to the
# fuzzers, whose inputs are small.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--unit" ]; then
  PATTERN="${2:-.}"
  BUILD="${ASAN_BUILD_DIR:-build-asan}"
  tools/install-deps.sh --fuzz
  if [ ! -f "$BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKVANE_SANITIZE=ON \
      -DINKVANE_BUILD_BENCH=OFF
  fi
  # shellcheck disable=SC2086 # a list of targets
  nice cmake --build "$BUILD" -j"${ASAN_JOBS:-3}" --target ${ASAN_TARGETS:-all}
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:suppressions=$PWD/tests/fuzz/asan.supp"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  exec nice ctest --test-dir "$BUILD" -R "$PATTERN" -E '^e2e_' --output-on-failure --timeout 1800 -j"${ASAN_JOBS:-3}"
fi
SECONDS_EACH="${1:-600}"
JOBS="${FUZZ_JOBS:-4}"
BUILD="${FUZZ_BUILD_DIR:-build-fuzz}"

tools/install-deps.sh --fuzz
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKVANE_FUZZ=ON
fi
cmake --build "$BUILD" -j"$JOBS" --target inkvane_fuzzers

FUZZ="$BUILD/fuzz"
CORPUS="$BUILD/corpus"
FINDINGS="$BUILD/findings"
LOGS="$BUILD/fuzz-logs"
mkdir -p "$CORPUS" "$FINDINGS" "$LOGS"
ASAN_OPTIONS=detect_leaks=0 "$FUZZ/fuzz_seeds" "$CORPUS"
# The kept hostile files seed the harnesses that read their form.
mkdir -p "$CORPUS/native_document" "$CORPUS/object_json"
cp tests/data/hostile/doc_zip/* tests/data/documents/*.pvd "$CORPUS/native_document/"
cp tests/data/hostile/object_json/* "$CORPUS/object_json/"
mkdir -p "$CORPUS/transfer_frames"
cp tests/data/hostile/transfer_frames/* "$CORPUS/transfer_frames/"
mkdir -p "$CORPUS/evaluation"
cp tests/data/hostile/evaluation/* "$CORPUS/evaluation/"
# Values lead with the byte of their form, fills with their harness's mode byte.
mkdir -p "$CORPUS/values" "$CORPUS/page_background"
cp tests/data/hostile/jsonutil/stream-* tests/data/hostile/jsonutil/recti-* "$CORPUS/values/"
cp tests/data/hostile/jsonutil/pagebgprop-* "$CORPUS/page_background/"
# Picture findings lead with the byte by which their harness chose its mode.
seed() { mkdir -p "$CORPUS/$1"; cp "tests/data/hostile/pictures/$2" "$CORPUS/$1/"; }
seed viewer_loader exif-viewer-jpeg-declared-23000x23000.bin
seed viewer_loader exif-viewer-svg-23000x23000.bin
seed psd_composite psd-declared-23170x23170-no-data.bin
# Layered documents from other writers, and the kept findings.
mkdir -p "$CORPUS/psd"
cp tests/data/psd/*.psd "$CORPUS/psd/"
if compgen -G "tests/data/hostile/psd/*" >/dev/null; then cp tests/data/hostile/psd/* "$CORPUS/psd/"; fi
seed gif gif-offscreen-frame-writer-memcpy-null.bin
seed gif gif-rewrite-saved-images-leak.bin
seed pdf_raster pdf-page-14142pt-200mpx.bin
mkdir -p "$CORPUS/picture_decoder"
tail -c +2 tests/data/hostile/pictures/image-jpeg-declared-23000x23000-bounded-decoder.bin \
  >"$CORPUS/picture_decoder/jpeg-declared-23000x23000"

harnesses=()
for exe in "$FUZZ"/fuzz_*; do
  name="$(basename "$exe")"
  [ "$name" = fuzz_seeds ] && continue
  harnesses+=("${name#fuzz_}")
done

run_one() {
  local name="$1"
  mkdir -p "$CORPUS/$name" "$FINDINGS/$name"
  ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0" LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$FUZZ/fuzz_$name" "$CORPUS/$name" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -artifact_prefix="$FINDINGS/$name/" -print_final_stats=1 \
      >"$LOGS/$name.log" 2>&1
}
export -f run_one
export FUZZ CORPUS FINDINGS LOGS SECONDS_EACH

status=0
printf '%s\n' "${harnesses[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one {}' || status=$?

printf '\n%-20s %12s %8s %8s  %s\n' harness executions cov ft result
for name in "${harnesses[@]}"; do
  log="$LOGS/$name.log"
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  last="$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)"
  cov="$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")"
  result=ok
  if [ -n "$(ls -A "$FINDINGS/$name")" ]; then
    result="FINDING: $(ls "$FINDINGS/$name" | head -1)"
    status=1
  fi
  printf '%-20s %12s %8s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit "$status"

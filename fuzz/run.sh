#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for SECONDS, one at a time,
# then prints per target: executions, exec/s, coverage, corpus size and findings.
#   fuzz/run.sh SECONDS [TARGET...]      (default: all targets)
# Environment: BUILD_DIR (default build-fuzz), JOBS (default 2), NO_BUILD=1 to skip the build,
# INFLATE=zlib for the targets to inflate with zlib where ISA-L is installed (BUILD_DIR apart).
# Findings are written to $BUILD_DIR/fuzz-out/<target>/artifacts/; the growing corpus to
# $BUILD_DIR/fuzz-out/<target>/corpus/ (the seeds under fuzz/seeds/ stay unchanged).
set -euo pipefail

SECONDS_PER_TARGET=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-fuzz}
JOBS=${JOBS:-2}
ALL_TARGETS=(fuzz_csv_rows fuzz_delimited fuzz_zip fuzz_decode_bytes fuzz_xlsx fuzz_ods)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")

declare -A DICT=(
  [fuzz_csv_rows]=csv.dict [fuzz_delimited]=csv.dict [fuzz_zip]=zip.dict
  [fuzz_decode_bytes]=zip.dict [fuzz_xlsx]=xlsx.dict [fuzz_ods]=ods.dict
)
# The row parser gets long inputs from the start so that long cells are reached.
declare -A EXTRA=([fuzz_csv_rows]="-len_control=0 -max_len=65536")

if [ -z "${NO_BUILD:-}" ]; then
  "$ROOT/scripts/deps.sh" --fuzz
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRIEFING_BUILD_FUZZERS=ON -DBRIEFING_BUILD_APP=OFF -DBRIEFING_BUILD_TESTS=OFF -DBRIEFING_BUILD_BENCH=OFF \
    -DBRIEFING_INFLATE="${INFLATE:-auto}" >/dev/null
  cmake --build "$BUILD_DIR" -j"$JOBS" --target "${TARGETS[@]}"
fi

SUMMARY=()
for target in "${TARGETS[@]}"; do
  out=$BUILD_DIR/fuzz-out/$target
  mkdir -p "$out/corpus" "$out/artifacts"
  log=$out/last-run.log
  before=$(find "$out/artifacts" -type f | wc -l)
  echo "== $target: ${SECONDS_PER_TARGET}s" >&2
  set +e
  # shellcheck disable=SC2086
  "$BUILD_DIR/fuzz/$target" "$out/corpus" "$ROOT/fuzz/seeds/$target" \
    -dict="$ROOT/fuzz/dict/${DICT[$target]}" -max_total_time="$SECONDS_PER_TARGET" \
    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/" ${EXTRA[$target]:-} >"$log" 2>&1
  status=$?
  set -e
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)
  corpus=$(find "$out/corpus" -type f | wc -l)
  after=$(find "$out/artifacts" -type f | wc -l)
  findings=$((after - before))
  if [ "$status" -ne 0 ] && [ "$findings" -eq 0 ]; then findings="exit $status"; fi
  line=$(printf '%-18s execs=%-10s exec/s=%-7s cov=%-6s ft=%-6s corpus=%-6s findings=%s' \
    "$target" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$findings")
  echo "$line"
  SUMMARY+=("$line")
  if [ "$status" -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|==[0-9]+==|#[0-9]+ 0x|artifact|uncaught|terminate' "$log" | head -30 >&2 || true
  fi
done

echo
echo "summary (${SECONDS_PER_TARGET}s per target):"
printf '%s\n' "${SUMMARY[@]}"

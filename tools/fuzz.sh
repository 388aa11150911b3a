#!/usr/bin/env bash
# Builds every fuzz target of fuzz/ (clang, libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build/fuzz and runs each one in turn, single
# process, for SECONDS (default 60) on its seeds (only the TARGETs named, when
# any are): the inputs kept in the test
# data folders and, where present, the real files of ../shared/corpus
# (another place with GK_CORPUS=folder). An input that crashes, leaks, trips a
# sanitizer, runs longer than 10 s or needs more than 2 GB is a finding: it is
# saved under build/fuzz/findings/ and the script fails. Prints the executions
# of every target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
usage="usage: tools/fuzz.sh [SECONDS [TARGET...]]"
seconds=${1:-60}
case $seconds in
  ''|*[!0-9]*) echo "$usage" >&2; exit 2 ;;
esac
[ $# -gt 0 ] && shift
# The targets asked for, checked before anything is built.
targets=()
for target in "$@"; do
  if [ ! -f "fuzz/$target.cpp" ]; then
    echo "no fuzz target $target in fuzz/" >&2
    echo "$usage" >&2
    exit 2
  fi
  targets+=("$target")
done
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/fz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

# The build and test tools, and clang with its sanitizer and libFuzzer runtimes.
tools/deps.sh clang libclang-rt-dev

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DGK_FUZZ=ON "${launcher[@]}"
cmake --build build/fuzz -j "${JOBS:-$(nproc)}"

corpus=${GK_CORPUS:-$root/../shared/corpus}
iges_seeds=(tests/Convertia/iges_file/data/regress tests/Convertia/iges_import_fuzz/data
            "$corpus/iges" "$corpus/findings")

# The seed folders of a target: its kept inputs first, then the real files.
seeds_of() {
  case $1 in
    fz_step) echo tests/data/step_fuzz "$corpus/step" ;;
    fz_step_import) echo tests/Convertia/step_import/data tests/data/step_fuzz "$corpus/step" ;;
    fz_poly) echo tests/data/poly_fuzz tests/data/poly ;;
    fz_poly_files) echo tests/data/poly_files_fuzz "$corpus/stl" ;;
    fz_interface_files) echo tests/data/interface_files_fuzz ;;
    fz_sketch_stream) echo tests/data/sketch_stream_fuzz ;;
    fz_iges | fz_iges_import) echo "${iges_seeds[@]}" ;;
    fz_iges_kernel) echo tests/data/iges_kernel_fuzz "${iges_seeds[@]}" ;;
    fz_exchange_entry) echo tests/data/exchange_entry tests/data/step_fuzz "${iges_seeds[@]}" "$corpus/step" ;;
    fz_sat) echo tests/data/sat_fuzz ;;
    fz_part_text) echo tests/data/part_fuzz/text ;;
    fz_part_binary) echo tests/data/part_fuzz/binary ;;
    fz_kernel_iges) echo tests/data/kernel_iges_fuzz ;;
    fz_parasolid_text) echo tests/data/parasolid_fuzz/text ;;
    fz_parasolid_binary) echo tests/data/parasolid_fuzz/binary ;;
    *) echo "no seeds known for $1: add them to tools/fuzz.sh" >&2; return 1 ;;
  esac
}

# The largest input of a target. Under the sanitizers the kernel import of a
# real file of ten kilobytes takes up to a second: the targets that take
# every input through it start from the small seeds only and keep their
# inputs as small, so that ten minutes try tens of thousands.
max_len_of() {
  case $1 in
    fz_iges_kernel | fz_exchange_entry) echo 8192 ;;
    *) echo 65536 ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp"

mkdir -p build/fuzz/corpus build/fuzz/findings build/fuzz/logs
summary=()
failed=0
for target in "${targets[@]}"; do
  list=$(seeds_of "$target")
  max_len=$(max_len_of "$target")
  dirs=()
  for d in $list; do
    [ -d "$d" ] && dirs+=("$d")
  done
  if [ "$max_len" -lt 65536 ] && [ "${#dirs[@]}" -gt 0 ]; then
    # The seeds no longer than the inputs, linked into one folder of the build.
    small=build/fuzz/seeds/$target
    rm -rf "$small"
    mkdir -p "$small"
    n=0
    while IFS= read -r -d '' f; do
      n=$((n + 1))
      case $f in
        /*) ln -s "$f" "$small/$n-$(basename "$f")" ;;
        *) ln -s "$root/$f" "$small/$n-$(basename "$f")" ;;
      esac
    done < <(find "${dirs[@]}" -maxdepth 1 -type f -size -"$((max_len + 1))"c -print0 | sort -z)
    dirs=("$small")
  fi
  # New inputs go to a scratch folder of the build, never into the tree.
  work=build/fuzz/corpus/$target
  mkdir -p "$work"
  log=build/fuzz/logs/$target.log
  echo "== $target: ${seconds} s on ${dirs[*]:-no seeds}"
  status=0
  # The libraries give an input some hundred thousand coverage features. The
  # entropic schedule keeps every feature seen fewer than 256 times as rare
  # and searches that list for each feature of each input run, which took
  # four fifths of the time: it keeps only the 100 rarest.
  "build/fuzz/fuzz/$target" "$work" "${dirs[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -entropic_feature_frequency_threshold=0 -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    result=clean
  else
    result="FINDING (exit $status, log $log)"
    failed=1
    tail -n 40 "$log"
  fi
  summary+=("$(printf '%-16s %12s executions %8s/s  %s' "$target" "${runs:-?}" "${speed:-?}" "$result")")
done

echo
echo "Fuzzing, ${seconds} s per target:"
printf '%s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then
  echo "Findings are in build/fuzz/findings/." >&2
  exit 1
fi

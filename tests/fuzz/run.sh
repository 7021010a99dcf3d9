#!/usr/bin/env bash
# Runs each fuzz target for SECONDS, starting from its committed seeds in corpus/<target>.
# New inputs go to BUILD/corpus/<target>, a crashing input to BUILD/artifacts; the committed
# corpus is only read. Usage: tests/fuzz/run.sh BUILD SECONDS
set -u
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
seeds=$here/corpus
failed=0
# The settings file has words of its own.
dict_of() { [ "$1" = profilefile ] && echo settings.dict || echo store.dict; }
for target in datafile cp1250 namelist entryrecord profilefile; do
  mkdir -p "$build/corpus/$target" "$build/artifacts"
  log=$build/fuzz_$target.log
  if "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -dict="$here/$(dict_of "$target")" -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "$seeds/$target" >"$log" 2>&1; then
    echo "fuzz_$target: $(grep -m1 '^Done' "$log")"
  else
    echo "fuzz_$target FAILED; input and stack (whole log in $log):"
    grep -E '^(==|SUMMARY|artifact_prefix|Test unit written|Base64)|#[0-9]+ 0x|check failed' "$log" | head -60
    for input in $(sed -n 's/.*Test unit written to //p' "$log"); do
      echo "input as hex: $(od -An -v -tx1 "$input" | tr -s ' \n' ' ' | head -c 3000)"
    done
    failed=1
  fi
done
exit $failed

#!/usr/bin/env bash
# Fuzzes what the processor reads from outside, the host's state chunk (setStateInformation) and
# the preset recall (setCurrentProgram of an entry of the preset file), with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer for SECONDS (default 600), from seeds made of
# the chunks an instance saves and of the factory presets. Not a test, and not part of the build:
# it builds the whole processor into build-fuzz-state/ with clang. An input that breaks a rule of
# scripts/fuzz/StateFuzzer.cpp stops the run and is kept in build-fuzz-state/findings/; make it a
# test case (tests/presets) before mending the processor.
#
#   scripts/fuzz-state.sh [SECONDS]
#
# The corpus grows in build-fuzz-state/corpus/ from run to run. The programs run in namespaces of
# their own (an empty /opt, loopback only) with a private home, as the tests do, and stop at once
# where the system refuses to make them (the message says what to enable).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
out=build-fuzz-state

scripts/dependencies.sh clang libclang-rt-14-dev

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S scripts/fuzz -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$out" --target zelth_fuzz_state zelth_fuzz_state_seeds -- -j"${ZELTH_BUILD_JOBS:-4}"

# The processor needs no display, and JUCE would ask the X server :0 when DISPLAY is empty.
export DISPLAY=none
programs="$out/zelth_fuzz_state_artefacts/RelWithDebInfo"
seeds="$out/seeds"
rm -rf "$seeds"
ASAN_OPTIONS=detect_leaks=0 "$out/zelth_fuzz_state_seeds_artefacts/RelWithDebInfo/zelth_fuzz_state_seeds" Resources/zelth.presets "$seeds"
mkdir -p "$out/corpus" "$out/findings"

# At most 16 KiB an input (a saved state is a few hundred bytes); 10 s and 2 GiB in all.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
set +e
"$programs/zelth_fuzz_state" "$out/corpus" "$seeds" \
    -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -dict=scripts/fuzz/state.dict -artifact_prefix="$out/findings/" -print_final_stats=1 2>&1 |
    tee "$out/last-run.log"
status=${PIPESTATUS[0]}
set -e

echo "corpus: $(find "$out/corpus" -type f | wc -l) inputs; findings: $(find "$out/findings" -type f | wc -l) in $out/findings"
exit "$status"

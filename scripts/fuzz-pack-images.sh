#!/usr/bin/env bash
# Fuzzes the image pack's picture decoder (PNG of every kind, interlaced too, and JPEG) with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer for SECONDS (default 600),
# from seeds made of the pack this build drew. Not a test, and not part of the build: it builds
# into build-fuzz/ with clang. An input that breaks the decoder stops the run and is kept in
# build-fuzz/findings/; make it a test case (tests/assets) before mending the decoder.
#
#   scripts/fuzz-pack-images.sh [SECONDS]
#
# The corpus grows in build-fuzz/corpus/ from run to run. ZELTH_PACK names another pack.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"

scripts/dependencies.sh clang libclang-rt-14-dev

pack="${ZELTH_PACK:-build/Resources/zelth.pak}"
if [ ! -f "$pack" ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build --target zelth_image_pack
fi

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S scripts/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-fuzz

programs=build-fuzz/zelth_fuzz_pack_images_artefacts/RelWithDebInfo
seeds=build-fuzz/seeds
rm -rf "$seeds"
ASAN_OPTIONS=detect_leaks=0 build-fuzz/zelth_fuzz_seeds_artefacts/RelWithDebInfo/zelth_fuzz_seeds "$pack" "$seeds"
mkdir -p build-fuzz/corpus build-fuzz/findings

# At most 64 KiB an input (the seeds are pieces of the pack's pictures); 10 s, 2 GiB in all and
# 256 MiB in one allocation: the decoder refuses pictures beyond 32 MiB of pixels, so more is a
# finding too.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
set +e
"$programs/zelth_fuzz_pack_images" build-fuzz/corpus "$seeds" \
    -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -dict=scripts/fuzz/pack-images.dict -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 2>&1 |
    tee build-fuzz/last-run.log
status=${PIPESTATUS[0]}
set -e

echo "corpus: $(find build-fuzz/corpus -type f | wc -l) inputs; findings: $(find build-fuzz/findings -type f | wc -l) in build-fuzz/findings"
exit "$status"

#!/usr/bin/env bash
# Builds the plug-in and its tests with a sanitizer and runs every test under it, through
# CTest on a private virtual X display like scripts/test.sh. Not part of the normal build or
# of CI: the build takes a while and the tests run several times slower than usual.
#
#   scripts/sanitize.sh address [CTEST ARGUMENTS...]   AddressSanitizer, LeakSanitizer and
#                                                       UndefinedBehaviorSanitizer, in build-asan/
#   scripts/sanitize.sh thread  [CTEST ARGUMENTS...]   ThreadSanitizer, in build-tsan/
#
# e.g. `scripts/sanitize.sh thread -R Lifecycle` runs only the tests that match.
#
# Every report fails the test that made it: the sanitizers stop the program at the first one
# (UBSan through -fno-sanitize-recover=all, all of them through halt_on_error=1) and the
# report is in the test's output. scripts/sanitizers/*.supp hold the only suppressions, each
# for a fault in a system library (Mesa, X, glib, ...) that this project cannot mend; never
# add one for our own code or JUCE's (JUCE's faults get a patch in cmake/patches).
#
# Tests whose limits only the sanitizer's overhead breaks (times, memory, page faults)
# still run and say that they skipped the limit (tests/support/Sanitizers.h).
#
# ZELTH_BUILD_JOBS (default: every core) and ZELTH_TEST_JOBS (default: 2) set how many
# compilers and test programs run at once; the sanitized tests are timing-sensitive on a
# busy machine, so keep the latter low. Works as a normal user: sudo is asked for only to
# install missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$(pwd)"

mode="${1:-}"
case "$mode" in
    address)
        build_dir=build-asan
        sanitizers=address,undefined
        runtimes=(libasan8 libubsan1)
        ;;
    thread)
        build_dir=build-tsan
        sanitizers=thread
        runtimes=(libtsan2)
        ;;
    *)
        echo "usage: $0 address|thread [ctest arguments...]" >&2
        exit 2
        ;;
esac
shift

scripts/dependencies.sh "${runtimes[@]}"

# The same rules for the programs the build runs (the image pack's generator) as for the tests.
# allocator_may_return_null: an allocation that cannot be made fails as it does without a
# sanitizer (nullptr, std::bad_alloc), since tests check that a plan without memory mutes.
suppressions="$source_dir/scripts/sanitizers"
# intercept_tls_get_addr=0: the run-time of Debian 12's GCC records the dynamic TLS blocks that
# __tls_get_addr hands out, and LeakSanitizer scans them when the program ends. In the host tests
# that open editors in a loaded bundle, a block it recorded is no block at all ("DTLS 7 at
# 0xc57-0x100001d59"), and its tracer crashes on it (SIGSEGV) after every test has passed. Those
# blocks go unscanned; the plug-in's own thread-local data is one flag of JUCE's wrapper.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1:allocator_may_return_null=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1:suppressions=$suppressions/tsan.supp:print_suppressions=0"

# Through the compilers' flags, not a CMake option of the project: nothing else in the build
# needs to know. Frame pointers and debug lines make the reports' stacks readable.
flags="-fsanitize=$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
launcher=()
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZELTH_BUILD_TESTS=ON -DZELTH_BUILD_BENCHMARKS=OFF \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=$sanitizers" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=$sanitizers" \
    "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=$sanitizers" \
    "${launcher[@]}"

# The sanitizer run-times of Debian 12's GCC cannot place their shadow memory where a kernel
# that randomises mappings more widely (vm.mmap_rnd_bits above 28, as newer kernels set it)
# has put the program: there, and where only root may read that setting, the sanitized
# programs (the build runs one too) run with address randomisation off.
run=()
rnd_bits="$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo unknown)"
if [ "$rnd_bits" = unknown ] || [ "$rnd_bits" -gt 28 ]; then
    run=(setarch "$(uname -m)" --addr-no-randomize)
fi

"${run[@]}" cmake --build "$build_dir" -j "${ZELTH_BUILD_JOBS:-$(nproc)}"

cd "$build_dir"
echo "Running the tests under $sanitizers: a report fails its test and is in that test's output"
echo "(all output: $build_dir/Testing/Temporary/LastTest.log)"
exec "${run[@]}" ../scripts/on-private-display.sh ctest --output-on-failure --timeout 1800 -j "${ZELTH_TEST_JOBS:-2}" "$@"

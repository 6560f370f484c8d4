#!/usr/bin/env bash
# Differential fuzzing of the mended XML reader (not a test): random texts made of the pieces that
# mislead readers are read by Debian's JUCE reader and by this build's mended one, which must
# give the same tree, less the document element's children nested deeper than the limit, and
# the same error (scripts/fuzz/xml_reader_differential.py says what is passed over). The mended
# reader runs under AddressSanitizer and UndefinedBehaviorSanitizer, and every string of its
# trees is checked to be valid UTF-8. Built with clang into build-fuzz-xml/.
#
#   scripts/fuzz-xml-reader.sh [SECONDS] [SEED]
#
# The first difference stops the run with the text, both results and the seed to repeat it:
# make it a test case (tests/presets/XmlNestingTest.cpp) before mending the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
out=build-fuzz-xml

scripts/dependencies.sh clang libclang-rt-14-dev

debian_modules=/usr/share/juce/modules
[ -f "$debian_modules/juce_core/juce_core.cpp" ] || { echo "JUCE's modules are not in $debian_modules" >&2; exit 1; }

# juce_core with this build's mends, applied as the build applies them.
rm -rf "$out/mended" && mkdir -p "$out/mended"
cp -r "$debian_modules/juce_core" "$out/mended/"
for patch in cmake/patches/juce_core-*.patch; do
    patch -s -p1 --fuzz=0 -d "$out/mended/juce_core" < "$patch"
done

defines=(-DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 -DJUCE_STANDALONE_APPLICATION=1 -DJUCE_USE_CURL=0
         -DJUCE_MODULE_AVAILABLE_juce_core=1 -DNDEBUG=1)
libraries=(-lpthread -ldl -lrt -lz)
sanitizers=(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
g++ -std=c++20 -O1 "${defines[@]}" -I"$debian_modules" -Itests/support \
    scripts/fuzz/XmlReaderDump.cpp "$debian_modules/juce_core/juce_core.cpp" -o "$out/dump-debian" "${libraries[@]}" &
clang++ -std=c++20 -O1 "${sanitizers[@]}" "${defines[@]}" -DZELTH_MENDED_READER=1 -I"$out/mended" -Itests/support \
    scripts/fuzz/XmlReaderDump.cpp "$out/mended/juce_core/juce_core.cpp" -o "$out/dump-mended" "${libraries[@]}"
wait

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec python3 scripts/fuzz/xml_reader_differential.py "$out/dump-debian" "$out/dump-mended" "$seconds" "${@:2}"

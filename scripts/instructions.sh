#!/usr/bin/env bash
# Instructions per host frame of each stage of the block function, counted by callgrind over
# one second of 48 kHz audio in blocks of the given size.
# Usage: scripts/instructions.sh QUALITY BLOCK [AVX2 (1, or 0 for SSE2)] [BUILD_FOLDER]

set -euo pipefail
quality=$1
block=$2
avx2=${3:-1}
build=${4:-build}
out=$(mktemp -d)
valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect='*MeasuredBlock*' \
    "$build/zelth_bench" --benchmark_filter="ProcessBlockFixedWork/rate:48000/quality:$quality/block:$block/avx2:$avx2/" >/dev/null 2>"$out/log"
frames=48000
frames=$(( (48000 / block) * block ))
callgrind_annotate --inclusive=yes --threshold=100 "$out/cg" 2>/dev/null | awk -v frames="$frames" '
    function report(label, pattern) {
        for (i = 1; i <= n; ++i) if (index(name[i], pattern) > 0) { printf "%-22s %8.1f\n", label, count[i] / frames; return }
        printf "%-22s %8s\n", label, "-"
    }
    /^ *[0-9,]+ / { c = $1; gsub(",", "", c); $1 = ""; ++n; count[n] = c; name[n] = $0 }
    END {
        report("whole block", "MeasuredBlock")
        report("chorus", "ZelthAudioProcessor::ProcessEnsemble(")
        report("  pair kernel", "Ensemble::ProcessPairBlock(")
        report("oversampler up", "HalfBandOversampler::Up(")
        report("oversampler down", "HalfBandOversampler::Down(")
        report("reverb", "ZelthAudioProcessor::ProcessReverb(")
        report("  engine", "ReverbEngine::ProcessBlock(")
        report("snapshot", "ZelthAudioProcessor::TakeSnapshot(")
    }'
rm -rf "$out"

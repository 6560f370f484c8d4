#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

/** Reports frames per second and the realtime factor (seconds of audio per CPU second)
    for a benchmark that processed `framesPerIteration` frames at `sampleRate` each iteration. */
inline void ReportRealtime (benchmark::State& state, int64_t framesPerIteration, double sampleRate)
{
    const double frames = static_cast<double> (framesPerIteration) * static_cast<double> (state.iterations());
    state.counters["frames/s"] = benchmark::Counter (frames, benchmark::Counter::kIsRate);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    state.counters["rate_hz"] = sampleRate;
}

#pragma once

#include <atomic>
#include <cstdint>

/** The last prepare's plan as the about page reads it on the message thread, while a prepare
    at a playback start may store a new one on the audio thread: each value an atomic. */
struct published_plan_t
{
    std::atomic<uint64_t> host_rate { 0 };
    std::atomic<uint64_t> processing_rate { 0 };
    std::atomic<int> quality { 99 };
    std::atomic<int> block_size { 0 };
};

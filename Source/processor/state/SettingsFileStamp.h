#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** One version of the settings file, told apart without reading it: which file it is (each
    save replaces the file, so a new one gets a new identity), its size and its modification
    time. Two looks that give equal stamps saw the same contents. */
struct settings_file_stamp_t
{
    bool exists = false;
    uint64_t device = 0;
    uint64_t identity = 0;
    int64_t size = 0;
    int64_t modified_ns = 0;

    /** Looks at the file: one status call, no memory taken, safe on the audio thread. */
    static settings_file_stamp_t Of (const juce::File& file) noexcept;

    bool operator== (const settings_file_stamp_t&) const = default;
};

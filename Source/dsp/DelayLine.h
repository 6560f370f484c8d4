#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillarbor
{
/** A circular delay line whose read head moves at a variable speed, read with linear
    interpolation. The buffer holds twice the nominal delay and writing starts half-way
    round, so the modulated read head has room on both sides: at speed 1 (Advance before
    each Tick) a sample comes out length / 2 - 1 frames after it went in.
    Movable, not copyable; a line of length 0 must not be ticked. */
class DelayLine
{
public:
    DelayLine (float ms, size_t rate)
        : length (2u * static_cast<uint32_t> (static_cast<int> (static_cast<float> (rate) * ms * 0.001f))),
          length_f (static_cast<float> (length)),
          next_index (length > 1 ? 1u : 0u),
          write_index (length / 2)
    {
        if (length > 0)
            buffer.reset (new float[length]()); // zeroed
    }

    DelayLine (DelayLine&&) noexcept = default;
    DelayLine& operator= (DelayLine&&) noexcept = default;
    DelayLine (const DelayLine&) = delete;
    DelayLine& operator= (const DelayLine&) = delete;

    /** Moves the read head by `speed` samples (expected in [0, length)). */
    inline void Advance (float speed) noexcept
    {
        read_pos += speed;
        if (read_pos >= length_f)
            read_pos -= length_f;
        read_index = static_cast<uint32_t> (read_pos);
        next_index = read_index + 1;
        if (next_index == length)
            next_index = 0;
        frac = read_pos - static_cast<float> (read_index);
    }

    /** Reads at the read head, then writes x at the write head. */
    inline float Tick (float x) noexcept
    {
        const float a = buffer[read_index];
        const float y = a + (buffer[next_index] - a) * frac;
        buffer[write_index] = x;
        if (++write_index == length)
            write_index = 0;
        return y;
    }

    /** Zeroes the samples; the heads stay where they are. */
    void Reset() noexcept
    {
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = 0.0f;
    }

    uint32_t Length() const noexcept { return length; }
    uint32_t WriteIndex() const noexcept { return write_index; }

    /** The heads and samples, for code that runs several lines at once (ModulatorLanes.h). */
    struct heads_t
    {
        float read_pos;
        uint32_t read_index;
        uint32_t next_index;
        float frac;
        uint32_t write_index;
    };
    heads_t Heads() const noexcept { return { read_pos, read_index, next_index, frac, write_index }; }
    void SetHeads (const heads_t& h) noexcept
    {
        read_pos = h.read_pos;
        read_index = h.read_index;
        next_index = h.next_index;
        frac = h.frac;
        write_index = h.write_index;
    }
    float LengthF() const noexcept { return length_f; }
    float* Samples() noexcept { return buffer.get(); }

private:
    std::unique_ptr<float[]> buffer;
    uint32_t length;
    float length_f;
    float read_pos = 0.0f;
    uint32_t read_index = 0;
    uint32_t next_index;
    uint32_t write_index;
    float frac = 0.0f;
};

/** A left and a right delay line built for one rate. */
struct DelayPair
{
    DelayPair (float msLeft, float msRight, size_t rate) : left (msLeft, rate), right (msRight, rate) {}

    DelayLine left;
    DelayLine right;
};
} // namespace quillarbor

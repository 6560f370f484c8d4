#pragma once

/** The parameters the DSP stages follow, as plain numbers (percentages scaled to 0..1).
    The block function fills one per block as that block's targets; the processor keeps
    a second one with the smoothed values actually in use. */
struct smooth_params_t
{
    float chorus_mix = 0.0f;
    float chorus_tone = 0.0f;
    float chorus_grit = 0.0f;
    float chorus_mode = 0.0f;
    float reverb_mix = 0.0f;
    float reverb_tone = 0.0f;
    float inverted_mono = 0.0f;
};

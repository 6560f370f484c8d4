/*
 * Binds the screen named chorus.s to the snapshot's Update and Paint, updated 60 times a second.
 */
#include "editor/display/ScreenGraphics.h"

const std::map<std::string, screen_graphics_t> screen_graphics_table {
    { "chorus.s", { &ZelthAudioProcessor::Graphics::Update, &ZelthAudioProcessor::Graphics::Paint, 60.0f } },
};

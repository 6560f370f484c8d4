#pragma once

#include "PackContents.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>

/** Pictures of the assembled editor for reviewing the art: the pack's images put together as
    the editor places them, with every knob at a few values, and a mock of the editor in use
    with a stand-in for the animated display. */
namespace screenshots
{
struct pack_images_t
{
    juce::Image ui, logo;
    std::map<std::string, juce::Image> strips; // by parameter id
};

/** Writes art_<group>_frame<n>.png (n = 0, 40, 80) and mock_<group>.png into `folder`.
    Returns false when a file cannot be written. */
bool Write (const juce::File& folder, const pack_contents::group_t& group, const pack_images_t& images);
} // namespace screenshots

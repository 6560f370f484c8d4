/*
 * Ignores the given file, so only the built-in "default" preset remains.
 */
#include "processor/PresetCatalogue.h"

namespace quillarbor
{
PresetCatalogue::PresetCatalogue (const juce::File&) {}
} // namespace quillarbor

/*
 * Exposes one host program: index 0 is named "default", and any other index gets an empty name.
 */
#include "processor/Processor.h"

namespace quillarbor
{
int Processor::getNumPrograms()
{
    return 1;
}

int Processor::getCurrentProgram()
{
    return 0;
}

// Selecting a program has no effect.
void Processor::setCurrentProgram (int) {}

const juce::String Processor::getProgramName (int index)
{
    return index == 0 ? "default" : "";
}
} // namespace quillarbor

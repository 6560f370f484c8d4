/*
 * Keeps one atomic error code per instance and logs each change. A repeat of the stored code is
 * dropped, so raising it every block logs it only once.
 */
#include "processor/Errors.h"

#include <fmt/format.h>
#include <juce_core/juce_core.h>

namespace quillarbor
{
void Errors::Raise (int newCode)
{
    const int current = code.load();
    if (current != 0 && current == newCode)
        return; // the same fault again: already stored and logged

    // A different non-zero code replaces the old one, so the slot always holds the latest fault.
    code.exchange (newCode);
    const auto text = Text (code.load());
    juce::Logger::writeToLog (fmt::format ("Fatal error {}: {}", newCode, text));
}

void Errors::Clear()
{
    // Clearing an empty slot writes no log line.
    if (code.load() == 0)
        return;
    juce::Logger::writeToLog ("Clearing errors");
    code.store (0);
}

std::string Errors::Text (int c)
{
    switch (c)
    {
        case none: return "";
        case unsupported_io: return "Unsupported IO configuration";
        case broken_resource_file: return "Reinstall - broken resource file";
        case missing_image: return "Reinstall - can't find image";
        case resources_not_readable: return "Reinstall - resources not readable";
        case data_not_writable: return "Contact support - data not writable";
        case output_too_loud: return "Output exceeds +24dBfs";
        // Codes without text, such as prepare_failed, get "unhandled error".
        default: return "unhandled error";
    }
}
} // namespace quillarbor

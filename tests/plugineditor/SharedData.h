#pragma once

#include <juce_core/juce_core.h>

/** This test program sees its own all-users data folder (its private /opt, PrivateNamespaces.h),
    filled before main with the image pack this build drew, so editors get real pictures and
    a real installation is neither used nor touched. */
namespace shared_data
{
/** True when the private /opt with the built pack is in place. */
bool InPlace();

/** The data folder the plug-in reads: /opt/quillarbor/zelth. */
juce::File Folder();

/** Takes the data folder away for the scope (an installation whose folder is missing). */
class ScopedMissingFolder
{
public:
    ScopedMissingFolder();
    ~ScopedMissingFolder();
    bool Hidden() const noexcept { return hidden; }

private:
    juce::File parked;
    bool hidden = false;
};
} // namespace shared_data

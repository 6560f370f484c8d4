/*
 * Stamps the settings file in two ways. On Windows it records existence, size and modification
 * time, leaving device and identity at 0. Elsewhere one stat call fills all fields, and an empty
 * path, a failed call or anything that is not a regular file gives the all-zero missing stamp.
 */
#include "processor/state/SettingsFileStamp.h"

#if JUCE_WINDOWS
settings_file_stamp_t settings_file_stamp_t::Of (const juce::File& file) noexcept
{
    settings_file_stamp_t stamp;
    stamp.exists = file.existsAsFile();
    if (stamp.exists)
    {
        stamp.size = file.getSize();
        // Milliseconds to nanoseconds: 1500 ms becomes 1 500 000 000.
        stamp.modified_ns = file.getLastModificationTime().toMilliseconds() * 1000000;
    }
    return stamp;
}
#else
#include <sys/stat.h>

settings_file_stamp_t settings_file_stamp_t::Of (const juce::File& file) noexcept
{
    // The full path is kept as UTF-8 already: handing it to the system copies nothing.
    struct stat status {};
    settings_file_stamp_t stamp;
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t> (status.st_dev);
    stamp.identity = static_cast<uint64_t> (status.st_ino);
    stamp.size = static_cast<int64_t> (status.st_size);
   #if JUCE_MAC
    const auto& modified = status.st_mtimespec;
   #else
    const auto& modified = status.st_mtim;
   #endif
    // Example: 2 s and 5 ns give 2 000 000 005.
    stamp.modified_ns = static_cast<int64_t> (modified.tv_sec) * 1000000000 + modified.tv_nsec;
    return stamp;
}
#endif

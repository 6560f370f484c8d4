#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the tests leave pictures for people to look at: the build folder's screenshots/ (the
    nearest folder above the test program that holds CMakeCache.txt). */
inline juce::File ScreenshotFolder()
{
    auto build = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    while (build.exists() && ! build.getChildFile ("CMakeCache.txt").existsAsFile() && build != build.getParentDirectory())
        build = build.getParentDirectory();
    auto folder = build.getChildFile ("screenshots");
    folder.createDirectory();
    return folder;
}

/** Saves a picture there as <name>.png, replacing an older one. */
inline void SaveScreenshot (const juce::Image& picture, const juce::String& name)
{
    const auto file = ScreenshotFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (picture, out);
}

#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

/** A fresh temporary folder, deleted with its contents at the end of the scope. */
class TempFolder
{
public:
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("zelth-test", "", false))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& Get() const noexcept { return folder; }

private:
    juce::File folder;
};

/** Points the per-user data location (XDG_CONFIG_HOME) at a fresh temporary folder
    for the lifetime of the scope. */
class TempUserFolder
{
public:
    TempUserFolder()
    {
        if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
        {
            had_previous = true;
            previous = old;
        }
        ::setenv ("XDG_CONFIG_HOME", temp.Get().getFullPathName().toRawUTF8(), 1);
    }

    ~TempUserFolder()
    {
        if (had_previous)
            ::setenv ("XDG_CONFIG_HOME", previous.c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }

    /** The stand-in for the user's application-data folder. */
    const juce::File& Get() const noexcept { return temp.Get(); }

    /** The plug-in's own per-user data folder inside it. */
    juce::File DataFolder() const { return temp.Get().getChildFile ("quillarbor").getChildFile ("zelth"); }

private:
    TempFolder temp;
    bool had_previous = false;
    std::string previous;
};

#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>
#include <string>

/** A fresh temporary folder, deleted with its contents at the end of the scope. */
class TempFolder
{
public:
    // The name carries the process id and a random part: test programs run side by side,
    // and two of them could otherwise both take the same "nonexistent" name.
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("zelth-test-" + juce::String ((int) ::getpid())
                                                    + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                                "", false))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& Get() const noexcept { return folder; }

private:
    juce::File folder;
};

/** Points the per-user data location at a fresh temporary folder for the lifetime of
    the scope.

    JUCE 7.0.5 on Linux takes the user application-data folder as "~/.config" (it reads
    only ~/.config/user-dirs.dirs, not the XDG_CONFIG_HOME variable), so HOME is pointed at
    the temporary folder and XDG_CONFIG_HOME at its ".config", which is created. */
class TempUserFolder
{
public:
    TempUserFolder()
        : home ("HOME", temp.Get()),
          config ("XDG_CONFIG_HOME", temp.Get().getChildFile (".config"))
    {
        Get().createDirectory();
    }

    /** The stand-in for the user's application-data folder. */
    juce::File Get() const { return temp.Get().getChildFile (".config"); }

    /** The stand-in for the user's home folder. */
    const juce::File& Home() const noexcept { return temp.Get(); }

    /** The plug-in's own per-user data folder inside it. */
    juce::File DataFolder() const { return Get().getChildFile ("quillarbor").getChildFile ("zelth"); }

private:
    /** Sets an environment variable for the scope and puts back what was there. */
    class ScopedVariable
    {
    public:
        ScopedVariable (const char* variableName, const juce::File& value) : name (variableName)
        {
            if (const char* old = std::getenv (name))
            {
                had_previous = true;
                previous = old;
            }
            ::setenv (name, value.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedVariable()
        {
            if (had_previous)
                ::setenv (name, previous.c_str(), 1);
            else
                ::unsetenv (name);
        }

    private:
        const char* name;
        bool had_previous = false;
        std::string previous;
    };

    TempFolder temp;
    ScopedVariable home;
    ScopedVariable config;
};

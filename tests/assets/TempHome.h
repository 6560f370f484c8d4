#pragma once

#include "TempFolder.h"

#include <cstdlib>
#include <optional>
#include <string>

/** Points the per-user locations at a fresh temporary folder for the length of a scope.
    JUCE 7 on Linux does not read XDG_CONFIG_HOME from the environment for the user's
    application-data folder (it takes ~/.config), so HOME moves as well; the log and settings
    files of the instances under test then land in the temporary folder whichever of the two
    the data-folder lookup follows. */
class TempHome
{
public:
    TempHome() : home ("HOME"), config ("XDG_CONFIG_HOME")
    {
        ::setenv ("HOME", temp.Get().getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", temp.Get().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    const juce::File& Get() const noexcept { return temp.Get(); }

private:
    struct saved_variable_t
    {
        explicit saved_variable_t (const char* n) : name (n)
        {
            if (const char* value = std::getenv (n))
                previous = value;
        }
        ~saved_variable_t()
        {
            if (previous.has_value())
                ::setenv (name, previous->c_str(), 1);
            else
                ::unsetenv (name);
        }
        const char* name;
        std::optional<std::string> previous;
    };

    TempFolder temp;
    saved_variable_t home, config;
};

#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

/** Puts a preset file into the all-users data folder for the lifetime of the scope, as the
    install step does, and puts back whatever was there before: an older file is restored,
    folders created here are removed again when empty. Only in the program's private
    stand-in, never in a real installation. Instances made in the scope read it. */
class InstalledPresets
{
public:
    /** The product's own preset file. */
    static juce::File FactoryFile();

    explicit InstalledPresets (const juce::File& source = FactoryFile());
    ~InstalledPresets();

    InstalledPresets (const InstalledPresets&) = delete;
    InstalledPresets& operator= (const InstalledPresets&) = delete;

    /** Whether the file is in place, and if not, why. */
    ::testing::AssertionResult Installed() const;

    bool ready = false;
    juce::File target;

private:
    std::vector<juce::File> created;
    juce::File backup;
    bool had_previous = false;
    bool installed = false;
};

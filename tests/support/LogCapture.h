#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Installs itself as JUCE's current logger for its lifetime and keeps every line. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    std::vector<std::string> lines;

protected:
    void logMessage (const juce::String& message) override { lines.push_back (message.toStdString()); }

private:
    juce::Logger* previous;
};

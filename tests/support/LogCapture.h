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

/** How often `text` occurs in a file (a log file, say); 0 for a missing file. */
inline long CountInFile (const juce::File& file, const std::string& text)
{
    const auto content = file.loadFileAsString().toStdString();
    long count = 0;
    for (auto at = content.find (text); at != std::string::npos; at = content.find (text, at + text.size()))
        ++count;
    return count;
}

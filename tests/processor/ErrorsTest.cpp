/*
 * Checks the error store: Text maps each code to its message, Raise keeps the code it is given and
 * logs "Fatal error N: text" only when that code differs from the one held, and Clear resets to 0,
 * logging only when a code was held. LogCapture collects the log lines each test compares.
 */
#include "processor/Errors.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using quillarbor::Errors;

TEST (Errors, TextOfEveryCode)
{
    // Code 0 means no error and has empty text; 7 and -1 lie outside the known codes and share the
    // fallback text.
    const std::vector<std::pair<int, std::string>> cases {
        { 0, "" },
        { 1, "Unsupported IO configuration" },
        { 2, "Reinstall - broken resource file" },
        { 3, "Reinstall - can't find image" },
        { 4, "Reinstall - resources not readable" },
        { 5, "Contact support - data not writable" },
        { 6, "Output exceeds +24dBfs" },
        { 7, "unhandled error" },
        { -1, "unhandled error" },
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ (Errors::Text (code), text) << "code " << code;
}

TEST (Errors, RaisingLogsOncePerChange)
{
    LogCapture log;
    Errors errors;
    errors.Raise (6);
    // Raising the code already held adds no log line.
    errors.Raise (6);
    EXPECT_EQ (errors.Get(), 6);
    ASSERT_EQ (log.lines.size(), 1u);
    EXPECT_EQ (log.lines[0], "Fatal error 6: Output exceeds +24dBfs");

    // A different code replaces the held one and logs; raising 6 again after 1 is a change too, so
    // it logs a second time.
    errors.Raise (1);
    errors.Raise (6);
    EXPECT_EQ (errors.Get(), 6);
    EXPECT_EQ (log.lines, (std::vector<std::string> { "Fatal error 6: Output exceeds +24dBfs",
                                                      "Fatal error 1: Unsupported IO configuration",
                                                      "Fatal error 6: Output exceeds +24dBfs" }));
}

TEST (Errors, ClearingLogsOnlyWhenSetAndAllowsTheSameFaultAgain)
{
    LogCapture log;
    Errors errors;
    // Clearing with nothing held writes nothing to the log.
    errors.Clear();
    EXPECT_TRUE (log.lines.empty());

    errors.Raise (3);
    errors.Clear();
    EXPECT_EQ (errors.Get(), 0);
    // After Clear the store holds 0, so the same code counts as a change and is logged again.
    errors.Raise (3);
    EXPECT_EQ (errors.Get(), 3);
    EXPECT_EQ (log.lines, (std::vector<std::string> { "Fatal error 3: Reinstall - can't find image",
                                                      "Clearing errors",
                                                      "Fatal error 3: Reinstall - can't find image" }));
}

TEST (Errors, UnknownCodeIsStoredAndLoggedWithTheFallbackText)
{
    LogCapture log;
    Errors errors;
    // An unknown code is kept as given, not mapped to a known one.
    errors.Raise (42);
    EXPECT_EQ (errors.Get(), 42);
    ASSERT_EQ (log.lines.size(), 1u);
    EXPECT_EQ (log.lines[0], "Fatal error 42: unhandled error");
}

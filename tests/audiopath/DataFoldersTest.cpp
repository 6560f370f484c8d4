/*
 * Checks where the product's folders are found and how failures are reported. The user data folder
 * is quillarbor/zelth under the application-data location, and it is created level by level on
 * demand. Any level that is a file or can't be made leaves an empty juce::File, sets error
 * data_not_writable, and logs its own line followed by the fatal-5 line. The resources folder is
 * only looked up, never created, and its absence raises resources_not_readable. TempUserFolder
 * points the user location at a temporary folder, and LogCapture collects the lines logged while
 * it exists.
 */
#include "LogCapture.h"
#include "PrivateNamespaces.h"
#include "TempFolder.h"

#include "processor/resources/DataFolders.h"
#include "processor/Errors.h"
#include "processor/ZelthAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Full path as std::string, used to build the expected log lines.
std::string Path (const juce::File& f)
{
    return f.getFullPathName().toStdString();
}

// Logged when error 5 is raised, after the line that names the failing folder.
const std::string fatal5 = "Fatal error 5: Contact support - data not writable";
} // namespace

TEST (DataFolders, FirstRunCreatesBothLevelsOfTheUserFolder)
{
    TempUserFolder user;
    quillarbor::Errors errors;
    LogCapture log;
    // On a first run both folder levels are made, with no error and no log line.
    const auto folder = user_data_folder (&errors);
    EXPECT_EQ (folder, user.DataFolder());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (errors.Get(), 0);
    EXPECT_TRUE (log.lines.empty());
    // The log file lies directly inside the user data folder.
    EXPECT_EQ (log_file_path (&errors), user.DataFolder().getChildFile ("zelth.log"));
}

TEST (DataFolders, AMissingApplicationDataFolderIsCreated)
{
    TempUserFolder user;
    // Removes the application-data location itself, so the whole chain must be made again.
    ASSERT_TRUE (user.Get().deleteRecursively());
    quillarbor::Errors errors;
    const auto folder = user_data_folder (&errors);
    EXPECT_EQ (folder, user.DataFolder());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (errors.Get(), 0);
}

TEST (DataFolders, AFolderDeletedWhileRunningIsCreatedAgain)
{
    TempUserFolder user;
    // A null Errors pointer is accepted.
    ASSERT_TRUE (user_data_folder (nullptr).isDirectory());
    // Deleted after the first call; the second call must not rely on the first call's result.
    ASSERT_TRUE (user.Get().getChildFile ("quillarbor").deleteRecursively());
    EXPECT_TRUE (user_data_folder (nullptr).isDirectory());
}

TEST (DataFolders, UnusableUserFoldersLogTheirLineRaiseErrorFiveAndGiveNoPath)
{
    struct Case
    {
        const char* what;
        juce::File blocker;  // a regular file put where a folder should be
        std::string line;
    };
    TempUserFolder user;
    const auto base = user.Get();
    const auto maker = base.getChildFile ("quillarbor");
    const auto product = maker.getChildFile ("zelth");
    // A file at the application-data level gives the special-folder line, and a file at either
    // lower level gives the not-writable line, trailing space included.
    const std::vector<Case> cases {
        { "application-data folder is a file", base, "Couldn't access special folder " + Path (base) },
        { "maker folder is a file", maker, "Data folder " + Path (maker) + " not writable " },
        { "product folder is a file", product, "Data folder " + Path (product) + " not writable " },
    };
    for (const auto& c : cases)
    {
        // Clears the previous case's blocker; the parent is then made so the blocking file can be
        // created.
        ASSERT_TRUE (base.deleteRecursively());
        c.blocker.getParentDirectory().createDirectory();
        ASSERT_TRUE (c.blocker.create());

        quillarbor::Errors errors;
        LogCapture log;
        EXPECT_EQ (user_data_folder (&errors), juce::File()) << c.what;
        EXPECT_EQ (errors.Get(), quillarbor::Errors::data_not_writable) << c.what;
        EXPECT_EQ (log.lines, (std::vector<std::string> { c.line, fatal5 })) << c.what;
    }
}

TEST (DataFolders, AnApplicationDataFolderThatCannotBeCreatedIsReported)
{
    TempUserFolder user;
    ASSERT_TRUE (user.Get().deleteRecursively());
    // A regular file named blocker makes any folder below it impossible to create.
    ASSERT_TRUE (user.Home().getChildFile ("blocker").create());
    const auto base = user.Home().getChildFile ("blocker").getChildFile ("config");

    quillarbor::Errors errors;
    LogCapture log;
    EXPECT_EQ (user_data_folder_in (base, &errors), juce::File());
    EXPECT_EQ (log.lines, (std::vector<std::string> { "Couldn't access special folder " + Path (base), fatal5 }));
}

TEST (DataFolders, AFolderThatCannotBeCreatedBelowAWritableOneIsReported)
{
    // A file system with no inode left refuses new folders, even to root.
    const juce::File full (private_namespaces::FolderRefusingNewEntries().string());
    // The helper must supply a folder that looks writable but refuses new entries; otherwise the
    // test fails with the helper's reason.
    ASSERT_TRUE (full.isDirectory() && full.hasWriteAccess()) << "needs a writable-looking folder that refuses new folders. "
                                                                 << private_namespaces::Failure();
    quillarbor::Errors errors;
    LogCapture log;
    EXPECT_EQ (user_data_folder_in (full, &errors), juce::File());
    // The first missing level, quillarbor, is the one reported.
    EXPECT_EQ (log.lines, (std::vector<std::string> { "Couldn't create missing folder " + Path (full.getChildFile ("quillarbor")), fatal5 }));
}

TEST (DataFolders, WithoutAUserFolderThereIsNoLogFileAndNothingAtTheRoot)
{
    TempUserFolder user;
    ASSERT_TRUE (user.Get().deleteRecursively());
    // A file at the application-data path gives no log path and raises error 5; nothing falls back
    // to the root.
    ASSERT_TRUE (user.Get().create()); // the application-data folder is a file
    quillarbor::Errors errors;
    EXPECT_EQ (log_file_path (&errors), juce::File());
    EXPECT_EQ (errors.Get(), quillarbor::Errors::data_not_writable);
}

TEST (DataFolders, ResourcesFolderIsFoundButNeverCreated)
{
    TempFolder common;
    quillarbor::Errors errors;
    LogCapture log;
    // An empty common folder gives no path and error 4, and nothing is created in it.
    EXPECT_EQ (resources_folder_in (common.Get(), &errors), juce::File());
    EXPECT_EQ (errors.Get(), quillarbor::Errors::resources_not_readable);
    EXPECT_FALSE (common.Get().getChildFile ("quillarbor").exists());
    // No line of its own: only the one that raising the error writes.
    EXPECT_EQ (log.lines, (std::vector<std::string> { "Fatal error 4: Reinstall - resources not readable" }));

    const auto folder = common.Get().getChildFile ("quillarbor").getChildFile ("zelth");
    ASSERT_TRUE (folder.createDirectory());
    quillarbor::Errors fresh;
    // Once the folder exists it is returned; a fresh Errors keeps the earlier error out of the
    // check.
    EXPECT_EQ (resources_folder_in (common.Get(), &fresh), folder);
    EXPECT_EQ (fresh.Get(), 0);
}

TEST (DataFolders, AResourcesFolderThatIsAFileGivesErrorFour)
{
    TempFolder common;
    const auto folder = common.Get().getChildFile ("quillarbor").getChildFile ("zelth");
    folder.getParentDirectory().createDirectory();
    // A file at the product path counts as unreadable too.
    ASSERT_TRUE (folder.create());
    quillarbor::Errors errors;
    EXPECT_EQ (resources_folder_in (common.Get(), &errors), juce::File());
    EXPECT_EQ (errors.Get(), quillarbor::Errors::resources_not_readable);
}

TEST (DataFolders, ThePresetFileLiesInTheAllUsersFolderOrIsEmpty)
{
    // Only reads: the product's real all-users folder is neither needed nor touched.
    const auto folder = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
                            .getChildFile ("quillarbor").getChildFile ("zelth");
    quillarbor::Errors errors;
    const auto presets = presets_file_path (&errors);
    // Branches on the real machine's state, so the test holds whether or not shared data is
    // installed.
    if (folder.isDirectory())
    {
        EXPECT_EQ (presets, folder.getChildFile ("zelth.presets"));
        EXPECT_EQ (errors.Get(), 0);
    }
    else
    {
        EXPECT_EQ (presets, juce::File());
        EXPECT_EQ (errors.Get(), quillarbor::Errors::resources_not_readable);
    }
}

TEST (DataFolders, UserLocationFollowsXdgConfigHomeWhenAbsolute)
{
    TempUserFolder user; // HOME=<temp>, XDG_CONFIG_HOME=<temp>/.config
    const auto homeConfig = user.Home().getChildFile (".config");
    const auto elsewhere = user.Home().getChildFile ("elsewhere");

    struct Case
    {
        std::optional<std::string> value; // empty: unset
        juce::File expected;
    };
    // Unset, empty and relative values all fall back to HOME/.config; only an absolute path is
    // followed.
    const std::vector<Case> cases {
        { std::nullopt, homeConfig },
        { "", homeConfig },
        { "relative/config", homeConfig },
        { Path (elsewhere), elsewhere },
    };
    for (const auto& c : cases)
    {
        if (c.value)
            ::setenv ("XDG_CONFIG_HOME", c.value->c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
        EXPECT_EQ (user_application_data_location(), c.expected) << c.value.value_or ("(unset)");
    }

    quillarbor::Errors errors;
    // The loop ends with XDG_CONFIG_HOME set to elsewhere, so the data folder is made under it.
    EXPECT_EQ (user_data_folder (&errors), elsewhere.getChildFile ("quillarbor").getChildFile ("zelth"));
    EXPECT_EQ (errors.Get(), 0);
}

TEST (DataFolders, AnInstanceWithoutAUserFolderWritesNothingBesideTheRoot)
{
    TempUserFolder user;
    // A file at quillarbor makes the user data folder unusable for the processor.
    ASSERT_TRUE (user.Get().getChildFile ("quillarbor").create()); // a file where the folder belongs
    const juce::File root ("/");
    const auto log = root.getChildFile ("zelth.log");
    const auto settings = root.getChildFile ("zelth.xml");
    // Whether the files existed beforehand is recorded, so the test compares before and after
    // rather than requiring them to be absent.
    const bool hadLog = log.exists();
    const bool hadSettings = settings.exists();

    {
        // The inner scope destroys the processor before the root is checked.
        auto processor = std::make_unique<ZelthAudioProcessor>();
        EXPECT_NE (processor->GetErrors().Get(), 0); // 5, or 4 after it on a machine without shared data
        processor->setRateAndBufferSizeDetails (48000, 256);
        processor->prepareToPlay (48000, 256); // reads the settings again
        // Logs a line while no log file exists.
        juce::Logger::writeToLog ("a line with nowhere to go");
    }

    // Neither a log nor a settings file may appear at the root.
    EXPECT_EQ (log.exists(), hadLog);
    EXPECT_EQ (settings.exists(), hadSettings);
    // The settings go to the per-user place that JUCE picks without a folder name.
    EXPECT_TRUE (user.Home().getChildFile (".zelth").getChildFile ("zelth.xml").existsAsFile());
}

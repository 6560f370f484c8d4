/*
 * Installs a preset file into a maker folder under the all-users application data directory for
 * the object's lifetime, and undoes that in the destructor. The constructor records which folders
 * it made, whether an older file was backed up to a temp file, and whether its own copy went in.
 * The destructor reads those records to restore the backup or delete the copy, then removes the
 * folders it made, deepest first, if they are empty. Installed() turns the ready flag into a gtest
 * assertion.
 */
#include "InstalledPresets.h"

#include "PrivateNamespaces.h"
#include "SharedDataStandIn.h"

juce::File InstalledPresets::FactoryFile()
{
    // The path is resolved from ZELTH_SOURCE_DIR, so this is the source tree's file, not an
    // installed copy.
    return juce::File (ZELTH_SOURCE_DIR).getChildFile ("Resources/zelth.presets");
}

InstalledPresets::InstalledPresets (const juce::File& source)
{
    // When Active() is false, target stays an empty File and ready stays false, so Installed()
    // fails.
    if (! shared_data_stand_in::Active())
        return;
    const auto common = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    const auto maker = common.getChildFile ("quillarbor");
    const auto folder = maker.getChildFile ("zelth");
    target = folder.getChildFile ("zelth.presets");

    // An identical file is left alone, with nothing backed up or made, so the destructor neither
    // restores nor deletes it.
    if (target.existsAsFile() && target.hasIdenticalContentTo (source))
    {
        ready = true;
        return;
    }
    // The maker folder comes before its child, and the destructor walks created in reverse, so the
    // child goes first.
    for (const auto& level : { maker, folder })
    {
        if (level.isDirectory())
            continue;
        if (! level.createDirectory())
            return;
        created.push_back (level);
    }
    if (target.existsAsFile())
    {
        backup = juce::File::createTempFile ("zelth.presets");
        if (! target.copyFileTo (backup))
            return;
        had_previous = true;
    }
    installed = source.copyFileTo (target);
    ready = installed;
}

InstalledPresets::~InstalledPresets()
{
    if (had_previous)
    {
        backup.copyFileTo (target);
        backup.deleteFile();
    }
    else if (installed)
    {
        target.deleteFile();
    }
    for (auto level = created.rbegin(); level != created.rend(); ++level)
        if (level->getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) == 0)
            level->deleteFile();
}

::testing::AssertionResult InstalledPresets::Installed() const
{
    if (ready)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot install " << target.getFullPathName() << " in the private /opt. "
                                         << private_namespaces::Failure();
}

#pragma once

#include "PrivateNamespaces.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

/** Stands in for an installation in the all-users data folder (/opt/quillarbor/zelth on Linux)
    for the length of a test: installs a given image pack, removes it or hides the whole folder,
    and puts back exactly what was there before. Only ever in the program's private /opt
    (PrivateNamespaces.h): `Usable` is false without it, so a real installation is never touched. */
class InstalledResources
{
public:
    InstalledResources()
    {
        if (! private_namespaces::OptInPlace())
            return;
        maker_created = ! maker.exists();
        folder_created = ! folder.exists();
        if (! folder.createDirectory().wasOk() || ! folder.hasWriteAccess())
            return;
        if (pack.exists())
        {
            saved_pack = pack.getSiblingFile ("zelth.pak.kept-by-test-" + juce::String (juce::Time::currentTimeMillis()));
            if (! pack.moveFileTo (saved_pack))
                return;
        }
        usable = true;
    }

    ~InstalledResources()
    {
        if (! private_namespaces::OptInPlace())
            return;
        if (! usable)
        {
            if (folder_created)
                folder.deleteFile();
            if (maker_created)
                maker.deleteFile();
            return;
        }
        ShowFolder();
        pack.deleteFile();
        if (saved_pack != juce::File())
            saved_pack.moveFileTo (pack);
        if (folder_created)
            folder.deleteFile(); // only when empty: another program may have put files there meanwhile
        if (maker_created)
            maker.deleteFile(); // only when empty
    }

    bool Usable() const noexcept { return usable; }

    bool InstallPack (const juce::File& source) { return ShowFolder() && source.copyFileTo (pack); }
    bool RemovePack() { return ShowFolder() && pack.deleteFile(); }

    /** Takes the whole folder away (the presets too) until `ShowFolder` or the end of the test. */
    bool HideFolder()
    {
        if (hidden != juce::File())
            return true;
        hidden = folder.getSiblingFile ("zelth.hidden-by-test-" + juce::String (juce::Time::currentTimeMillis()));
        return folder.moveFileTo (hidden);
    }

    bool ShowFolder()
    {
        if (hidden == juce::File())
            return true;
        const bool shown = hidden.moveFileTo (folder);
        hidden = juce::File();
        return shown;
    }

    const juce::File maker = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("quillarbor");
    const juce::File folder = maker.getChildFile ("zelth");
    const juce::File pack = folder.getChildFile ("zelth.pak");

private:
    bool usable = false;
    bool maker_created = false;
    bool folder_created = false;
    juce::File saved_pack;
    juce::File hidden;
};

#define ASSERT_USABLE(resources) \
    ASSERT_TRUE ((resources).Usable()) << "cannot write " << (resources).folder.getFullPathName() \
                                       << " in the private /opt. " << private_namespaces::Failure()

// The loader over image packs damaged in every way the table knows: the damaged entries never
// become images, every other entry still does, and the fault is reported once.
#include "processor/resources/Assets.h"
#include "processor/Errors.h"

#include "DamagedPacks.h"
#include "LogCapture.h"
#include "PackFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using quillarbor::Assets;
using quillarbor::Errors;

TEST (DamagedPack, DamagedEntriesAreLeftOutAndReportedOnceAndTheRestLoads)
{
    const auto built = pack_files::BuiltPack();
    ASSERT_TRUE (built.existsAsFile()) << built.getFullPathName();
    // Paths come in archive order, and `Cases` takes the first entry as S/ui.png, so a different
    // first entry would aim the signature and archive cases at the wrong picture.
    const auto paths = damaged_packs::Paths (built);
    ASSERT_EQ (paths.front(), "S/ui.png");

    TempFolder folder;
    const auto pack = folder.Get().getChildFile ("zelth.pak");
    for (const auto& damage : damaged_packs::Cases (paths))
    {
        SCOPED_TRACE (damage.name);
        // Every case reuses one file, and `WritePack` replaces it each time, empty data included.
        ASSERT_TRUE (damaged_packs::WritePack (pack, damage.make (built)));

        LogCapture log;
        Errors errors;
        // One `Assets` per group (0 = S, 1 = M, 2 = L), all reporting into one `Errors`, so the
        // fatal line must appear once over all three loads.
        Assets sets[3];
        for (int r = 0; r < 3; ++r)
            sets[r].LoadResolution (pack, r, &errors);

        const bool broken = damage.unreadable || ! damage.damaged.empty();
        EXPECT_EQ (errors.Get(), broken ? Errors::broken_resource_file : 0);
        const auto fatal = "Fatal error 2: " + Errors::Text (Errors::broken_resource_file);
        EXPECT_EQ (std::count (log.lines.begin(), log.lines.end(), fatal), broken ? 1 : 0);

        for (const auto& path : paths)
        {
            // The folder letter picks the group: S gives 0, M gives 1, anything else gives 2.
            const int set = path[0] == 'S' ? 0 : path[0] == 'M' ? 1 : 2;
            const auto name = quillarbor::image_name_of_entry (path);
            const auto found = sets[set].images.find (name);
            // An unreadable pack leaves every group empty; otherwise only the case's listed
            // entries may be missing.
            if (damage.unreadable || damage.damaged.count (path) != 0)
                EXPECT_TRUE (found == sets[set].images.end()) << path;
            else
                EXPECT_TRUE (found != sets[set].images.end() && found->second.isValid()) << path;
        }
    }
}

/*
 * Checks the static layout tables the editor is built from, reading them directly with no
 * component or window. It pins the order in which each table's keys iterate, the squares two knobs
 * take, and that every placed widget lies inside the 864 x 1080 design area without touching any
 * other, the background excepted. It also checks each tile's layer id and image name.
 */
#include "editor/EditorTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Collects the keys in the map's own iteration order; the expected lists below pin that order down
// as sorted by name.
template <typename Map>
std::vector<std::string> KeysOf (const Map& map)
{
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back (entry.first);
    return keys;
}

TEST (EditorTables, WidgetsAreMadeInNameOrder)
{
    EXPECT_EQ (KeysOf (tile_table),
               (std::vector<std::string> { "bg", "bypass", "help", "logo", "presets", "settings", "upgrade" }));
    EXPECT_EQ (KeysOf (knob_table),
               (std::vector<std::string> { "chorus.grit", "chorus.mix", "chorus.mode", "chorus.tone", "reverb.mix" }));
    EXPECT_EQ (KeysOf (screen_table), (std::vector<std::string> { "chorus.s" }));
    // at throws when the key is absent, which fails the test instead of comparing against a
    // default.
    EXPECT_EQ (screen_links.at ("chorus.s"), "chorus.invertedmono");
}

TEST (EditorTables, KnobSquares)
{
    struct square_case_t
    {
        const char* knob;
        design_rect_t square;
    };
    // The expected squares are whole design units, such as 96 x 96 at 48,792 for the tone knob.
    for (const auto& [knob, expected] : { square_case_t { "chorus.mix", { 336, 768, 144, 144 } },
                                          square_case_t { "chorus.tone", { 48, 792, 96, 96 } } })
    {
        const auto square = knob_table.at (knob).Square();
        EXPECT_EQ (square.x, expected.x) << knob;
        EXPECT_EQ (square.y, expected.y) << knob;
        EXPECT_EQ (square.width, expected.width) << knob;
        EXPECT_EQ (square.height, expected.height) << knob;
    }
}

TEST (EditorTables, NothingOverlapsButTheBackground)
{
    struct placed_t
    {
        std::string name;
        design_rect_t rect;
    };
    std::vector<placed_t> placed;
    for (const auto& [name, knob] : knob_table)
        placed.push_back ({ name, knob.Square() });
    for (const auto& [name, screen] : screen_table)
        placed.push_back ({ name, screen.rect });
    // The background spans the whole design, so it is left out or it would overlap everything.
    for (const auto& [name, tile] : tile_table)
        if (tile.id != quillarbor::TileLayer::background)
            placed.push_back ({ name, tile.rect });

    const auto inside_design = [] (const design_rect_t& r)
    { return r.x >= 0 && r.y >= 0 && r.x + r.width <= 864 && r.y + r.height <= 1080 && r.width > 0 && r.height > 0; };
    const auto overlap = [] (const design_rect_t& a, const design_rect_t& b)
    { return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height; };

    // Each pair is compared once, with j starting past i.
    for (size_t i = 0; i < placed.size(); ++i)
    {
        EXPECT_TRUE (inside_design (placed[i].rect)) << placed[i].name;
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE (overlap (placed[i].rect, placed[j].rect)) << placed[i].name << " and " << placed[j].name;
    }

    const auto& background = tile_table.at ("bg");
    EXPECT_EQ (background.id, quillarbor::TileLayer::background);
    EXPECT_EQ (background.image, "ui");
    EXPECT_EQ (background.rect.x, 0.0f);
    EXPECT_EQ (background.rect.y, 0.0f);
    EXPECT_EQ (background.rect.width, 864.0f);
    EXPECT_EQ (background.rect.height, 1080.0f);
}

TEST (EditorTables, TileIdsAndImages)
{
    struct tile_case_t
    {
        const char* name;
        quillarbor::TileLayer id;
        const char* image;
    };
    for (const auto& [name, id, image] : { tile_case_t { "bg", quillarbor::TileLayer::background, "ui" },
                                           tile_case_t { "bypass", quillarbor::TileLayer::bypass, "" },
                                           tile_case_t { "help", quillarbor::TileLayer::help, "" },
                                           tile_case_t { "logo", quillarbor::TileLayer::logo, "logo" },
                                           tile_case_t { "presets", quillarbor::TileLayer::presets, "" },
                                           tile_case_t { "settings", quillarbor::TileLayer::settings, "" },
                                           tile_case_t { "upgrade", quillarbor::TileLayer::upgrade, "" } })
    {
        EXPECT_EQ (tile_table.at (name).id, id) << name;
        EXPECT_EQ (tile_table.at (name).image, image) << name;
    }
    // 99 stands for a Shift-click on the logo; a tile carrying it would clear errors by a plain click.
    for (const auto& [name, tile] : tile_table)
        EXPECT_NE ((int) tile.id, 99) << name;
}
} // namespace

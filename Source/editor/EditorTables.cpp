/*
 * Defines the layout tables the editors read: knobs by parameter id with centre, radius and
 * colour, tiles with image, rectangle and action id, and the one animated screen with the
 * parameter it toggles. Every position is in design units of the 864 x 1080 picture.
 */
#include "editor/EditorTables.h"

using quillarbor::TileLayer;

// Radius 72 gives a 144-unit square: chorus.mix covers x 336 to 480 and y 768 to 912.
const std::map<std::string, knob_def_t> knob_table {
    { "chorus.grit", { 768.0f, 840.0f, 48.0f, 0xff642818u } },
    { "chorus.mix",  { 408.0f, 840.0f, 72.0f, 0xff41c5e9u } },
    { "chorus.mode", { 240.0f, 840.0f, 48.0f, 0xff41c5e9u } },
    { "chorus.tone", { 96.0f,  840.0f, 48.0f, 0xffd0d3d4u } },
    { "reverb.mix",  { 600.0f, 840.0f, 72.0f, 0xff7a5e65u } },
};

const std::map<std::string, tile_def_t> tile_table {
    { "bg",       { "ui",   { 0.0f,   0.0f,   864.0f, 1080.0f }, TileLayer::background } },
    { "bypass",   { "",     { 96.0f,  24.0f,  48.0f,  48.0f },   TileLayer::bypass } },
    { "help",     { "",     { 792.0f, 24.0f,  48.0f,  48.0f },   TileLayer::help } },
    { "logo",     { "logo", { 480.0f, 984.0f, 384.0f, 96.0f },   TileLayer::logo } },
    { "presets",  { "",     { 24.0f,  24.0f,  48.0f,  48.0f },   TileLayer::presets } },
    { "settings", { "",     { 720.0f, 24.0f,  48.0f,  48.0f },   TileLayer::settings } },
    { "upgrade",  { "",     { 168.0f, 24.0f,  48.0f,  48.0f },   TileLayer::upgrade } },
};

const std::map<std::string, screen_def_t> screen_table {
    { "chorus.s", { "mini-ensemble processor", { 48.0f, 144.0f, 768.0f, 576.0f } } },
};

const std::map<std::string, std::string> screen_links {
    { "chorus.s", "chorus.invertedmono" },
};

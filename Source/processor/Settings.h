#pragma once

namespace quillarbor
{
class Errors;
}

/** The user's settings, loaded fresh by whoever needs them. */
struct settings_t
{
    int quality = 0;
    int scaling = 0;
    bool render_hq = true;
    bool gfx_reduce = false;
    int last_version_run = 0;
    int gfx_renderer = 0;
    bool gfx_60fps = false;
    bool automute = true;
    bool update_check = true;
    quillarbor::Errors* errors = nullptr;

    explicit settings_t (quillarbor::Errors* errorSlot);
    void Load();
};

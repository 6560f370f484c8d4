#include "processor/state/Settings.h"

#include "processor/state/SettingsFile.h"

namespace
{
int OneOf (int value, std::initializer_list<int> accepted)
{
    for (int a : accepted)
        if (value == a)
            return value;
    return 0;
}

void SetOne (quillarbor::Errors* errors, const char* key, int value)
{
    settings_file_t file (errors);
    file.SetInt (key, value); // a failed save is not reported
}
} // namespace

settings_t::settings_t (quillarbor::Errors* errorSlot) : errors (errorSlot)
{
    Load();
}

void settings_t::Load()
{
    settings_file_t file (errors);
    // This order is also the order of the keys in a fresh file.
    quality = OneOf (get_setting_int (file, "quality", 0), { 1, 2 });
    scaling = OneOf (get_setting_int (file, "scaling", 0), { 1, 2, 3 });
    gfx_renderer = OneOf (get_setting_int (file, "gfx_renderer", 0), { 1, 2 });
    last_version_run = get_setting_int (file, "last_version_run", 0);
    render_hq = get_setting_int (file, "render_hq", 0) != 0;
    gfx_reduce = get_setting_int (file, "gfx_reduce", 0) != 0;
    gfx_60fps = get_setting_int (file, "gfx_60fps", 1) != 0;
    automute = get_setting_int (file, "automute", 1) != 0;
    update_check = get_setting_int (file, "update_check", 1) != 0;
}

void settings_set_quality (quillarbor::Errors* const& errors, int value) { SetOne (errors, "quality", value); }
void settings_set_render_hq (quillarbor::Errors* const& errors, int value) { SetOne (errors, "render_hq", value); }
void settings_set_scaling (quillarbor::Errors* const& errors, int value) { SetOne (errors, "scaling", value); }
void settings_set_gfx_renderer (quillarbor::Errors* const& errors, int value) { SetOne (errors, "gfx_renderer", value); }
void settings_set_gfx_reduce (quillarbor::Errors* const& errors, int value) { SetOne (errors, "gfx_reduce", value); }
void settings_set_automute (quillarbor::Errors* const& errors, int value) { SetOne (errors, "automute", value); }
void settings_set_update_check (quillarbor::Errors* const& errors, int value) { SetOne (errors, "update_check", value); }

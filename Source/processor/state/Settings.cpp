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

settings_t::settings_t (quillarbor::Errors* errorSlot, unloaded_t) noexcept : errors (errorSlot)
{
}

void settings_t::Load (bool writeMissingKeys)
{
    // A file still missing is as unchanged as one still there: its keys are the defaults. A
    // load that may write reads it again all the same, to write them (error 5 again too).
    const bool keysToWrite = writeMissingKeys && keys_left_missing;
    if (read_once && ! keysToWrite && settings_file_stamp_t::Of (read_path) == read_stamp)
        return;

    settings_file_t file (errors);
    // Taken before the file is read: a save that lands while this reads is seen next time.
    auto stamp = settings_file_stamp_t::Of (file.Path());
    bool missing = false;
    const auto read = [&] (const char* key, int defaultValue)
    {
        missing = missing || ! file.UserSettings().Contains (key);
        return get_setting_int (file, key, defaultValue, writeMissingKeys);
    };
    // This order is also the order of the keys in a fresh file.
    quality = OneOf (read ("quality", 0), { 1, 2 });
    scaling = OneOf (read ("scaling", 0), { 1, 2, 3 });
    gfx_renderer = OneOf (read ("gfx_renderer", 0), { 1, 2 });
    last_version_run = read ("last_version_run", 0);
    render_hq = read ("render_hq", 0) != 0;
    gfx_reduce = read ("gfx_reduce", 0) != 0;
    gfx_60fps = read ("gfx_60fps", 1) != 0;
    automute = read ("automute", 1) != 0;
    update_check = read ("update_check", 1) != 0;
    file.SaveChanges(); // the keys this load added, in one write
    if (file.Wrote())
        stamp = settings_file_stamp_t::Of (file.Path()); // the missing keys this load saved
    read_path = file.Path();
    read_stamp = stamp;
    read_once = true;
    // Missing keys stay missing when this load may not write them, or when writing failed.
    keys_left_missing = missing && (! writeMissingKeys || ! stamp.exists);
}

void settings_set_quality (quillarbor::Errors* const& errors, int value) { SetOne (errors, "quality", value); }
void settings_set_render_hq (quillarbor::Errors* const& errors, int value) { SetOne (errors, "render_hq", value); }
void settings_set_scaling (quillarbor::Errors* const& errors, int value) { SetOne (errors, "scaling", value); }
void settings_set_gfx_renderer (quillarbor::Errors* const& errors, int value) { SetOne (errors, "gfx_renderer", value); }
void settings_set_gfx_reduce (quillarbor::Errors* const& errors, int value) { SetOne (errors, "gfx_reduce", value); }
void settings_set_automute (quillarbor::Errors* const& errors, int value) { SetOne (errors, "automute", value); }
void settings_set_update_check (quillarbor::Errors* const& errors, int value) { SetOne (errors, "update_check", value); }

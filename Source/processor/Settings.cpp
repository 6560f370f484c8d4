#include "processor/Settings.h"

settings_t::settings_t (quillarbor::Errors* errorSlot) : errors (errorSlot)
{
    Load();
}

void settings_t::Load()
{
    // Defaults of a fresh settings file; the file store replaces this.
    quality = 0;
    scaling = 0;
    gfx_renderer = 0;
    last_version_run = 0;
    render_hq = false;
    gfx_reduce = false;
    gfx_60fps = true;
    automute = true;
    update_check = true;
}

/*
 * Copies the nine settings fields between a loaded record and the atomics, one store or load per
 * field. Read starts from an unloaded record so it touches no file; its read stamp stays empty, so
 * calling Load on the copy reads the file.
 */
#include "processor/state/PublishedSettings.h"

void PublishedSettings::Publish (const settings_t& loaded) noexcept
{
    quality = loaded.quality;
    scaling = loaded.scaling;
    render_hq = loaded.render_hq;
    gfx_reduce = loaded.gfx_reduce;
    last_version_run = loaded.last_version_run;
    gfx_renderer = loaded.gfx_renderer;
    gfx_60fps = loaded.gfx_60fps;
    automute = loaded.automute;
    update_check = loaded.update_check;
}

settings_t PublishedSettings::Read (quillarbor::Errors* errors) const
{
    settings_t copy (errors, settings_t::unloaded);
    copy.quality = quality;
    copy.scaling = scaling;
    copy.render_hq = render_hq;
    copy.gfx_reduce = gfx_reduce;
    copy.last_version_run = last_version_run;
    copy.gfx_renderer = gfx_renderer;
    copy.gfx_60fps = gfx_60fps;
    copy.automute = automute;
    copy.update_check = update_check;
    return copy;
}

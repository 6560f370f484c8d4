#pragma once

#include "processor/state/Settings.h"

#include <atomic>

/** A processor's settings record as other threads read it. Prepare, which a playback start
    runs on the audio thread, loads the record in place; the editor's threads read this copy
    instead, each field an atomic, published after every load. */
class PublishedSettings
{
public:
    void Publish (const settings_t& loaded) noexcept;

    /** A copy of the last published values (fields published at the same moment as a read
        may mix old and new values, each of them whole). */
    settings_t Read (quillarbor::Errors* errors) const;

    bool UpdateCheck() const noexcept { return update_check.load(); }

private:
    std::atomic<int> quality { 0 };
    std::atomic<int> scaling { 0 };
    std::atomic<bool> render_hq { true };
    std::atomic<bool> gfx_reduce { false };
    std::atomic<int> last_version_run { 0 };
    std::atomic<int> gfx_renderer { 0 };
    std::atomic<bool> gfx_60fps { false };
    std::atomic<bool> automute { true };
    std::atomic<bool> update_check { true };
};

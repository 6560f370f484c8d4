#pragma once

#include "processor/state/SettingsFileStamp.h"

namespace quillarbor
{
class Errors;
}

/** The user's settings, loaded fresh from the settings file by whoever needs them.

    Each field is read with its default written when absent; values outside a field's
    accepted range read as 0 while the file keeps what it holds. */
struct settings_t
{
    int quality = 0;          ///< 0 oversample to 88.2 kHz, 1 to 176.4 kHz, 2 none
    int scaling = 0;          ///< 0 automatic, 1..3 force image set 0..2
    bool render_hq = true;    ///< offline rendering uses quality 1
    bool gfx_reduce = false;  ///< reduced movement in the editor
    int last_version_run = 0; ///< packed version of the newest build whose editor was opened
    int gfx_renderer = 0;     ///< 0 automatic, 1 Direct2D, 2 OpenGL
    bool gfx_60fps = false;   ///< editor frame rate 60, else 30
    bool automute = true;     ///< output level check
    bool update_check = true; ///< update and news check
    quillarbor::Errors* errors = nullptr; ///< the instance's error slot, not owned

    /** The file as it was when this record last read it (a missing file included; nothing
        before the first read), and whether that read left keys missing that it was not
        allowed to write or could not write. */
    juce::File read_path;
    settings_file_stamp_t read_stamp;
    bool read_once = false;
    bool keys_left_missing = false;

    explicit settings_t (quillarbor::Errors* errorSlot);

    struct unloaded_t {};
    static constexpr unloaded_t unloaded {};

    /** The values before loading, nothing read: for a copy filled from elsewhere. */
    settings_t (quillarbor::Errors* errorSlot, unloaded_t) noexcept;

    /** Re-reads all nine keys from the settings file and writes those missing, all in one
        write, unless the file is the very one this record read last (same file, size and
        modification time, or still missing): then only that look is taken.
        With `writeMissingKeys` false the file is left as it is: a missing key reads as its
        default without being written (for a load on the audio thread); the next load that may
        write reads the file again and writes them. */
    void Load (bool writeMissingKeys = true);
};

/** Each setter writes one key to the settings file and saves at once. No range check:
    the accepted ranges apply when the value is next loaded. */
void settings_set_quality (quillarbor::Errors* const& errors, int value);
void settings_set_render_hq (quillarbor::Errors* const& errors, int value);
void settings_set_scaling (quillarbor::Errors* const& errors, int value);
void settings_set_gfx_renderer (quillarbor::Errors* const& errors, int value);
void settings_set_gfx_reduce (quillarbor::Errors* const& errors, int value);
void settings_set_automute (quillarbor::Errors* const& errors, int value);
void settings_set_update_check (quillarbor::Errors* const& errors, int value);

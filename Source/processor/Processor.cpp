#include "processor/Processor.h"

#include "processor/resources/Assets.h"
#include "processor/resources/DataFolders.h"
#include "processor/resources/LoggerKeeper.h"
#include "processor/ProductInfo.h"
#include "processor/update/RemoteStatus.h"

namespace quillarbor
{
std::atomic<int> instance_count { 0 };
std::mutex instance_mutex;

namespace
{
// JUCE trims an existing log to its last 128 KB and appends its banner when it opens it.
constexpr juce::int64 log_keep_bytes = 128 * 1024;

juce::FileLogger* open_instance_log (Errors& errors)
{
    // Before the first line can be logged (the log folder lookup below may raise error 5):
    // without a log file in use, the lines wait for this instance's own log file.
    LoggerKeeper::HoldEarlyLines();
    return &LoggerKeeper::Keep (std::make_unique<juce::FileLogger> (log_file_path (&errors), juce::String(), log_keep_bytes));
}
} // namespace

Processor::Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      file_logger (open_instance_log (errors)),
      presets (presets_file_path (&errors))
{
    // Members so far, in declaration order: bypass buffers, error slot, log file, empty
    // resolution record, presets, oversampler, settings (loaded), cached prepare values.
    LoggerKeeper::Install (*file_logger);
    published_settings.Publish (settings);

    {
        const std::lock_guard<std::mutex> lock (instance_mutex);
        primary = instance_count.fetch_add (1) == 0;
        if (shared_assets.empty())
            load_shared_assets (&errors); // decodes the pack; waits for every decoding task

        // Chosen with the lock still held: an instance built at the same moment on another
        // thread may be filling the cache (when the resources folder has just appeared).
        resolution = ResolutionRecord {};
        resolution.ChooseResolution (shared_assets, settings.scaling, &errors);
    }

    // Outside instance_mutex: the two process-wide locks are never held together.
    start_remote_status_if_primary (primary, settings.update_check);
}

Processor::~Processor()
{
    bool last = false;
    {
        const std::lock_guard<std::mutex> lock (instance_mutex);
        last = instance_count.fetch_sub (1) == 1;
        if (last)
            shared_assets.clear();
    }

    // Outside instance_mutex; stops a fetch still running and waits the moment it takes to end.
    release_remote_status_if_last (last, &instance_count);

    // Whichever instance's log file is in use, lines stop going to it; the logger itself stays
    // alive in the keeper, since an audio thread of a sibling may be writing through it at
    // this very moment.
    LoggerKeeper::Remove();
}

const juce::String Processor::getName() const
{
    return product::word;
}

bool Processor::hasEditor() const
{
    return true;
}

bool Processor::IsBypassed() const
{
    if (auto* bypass = getBypassParameter())
        return bypass->getValue() > 1e-5f;
    return false;
}

void Processor::ToggleBypass()
{
    if (auto* bypass = getBypassParameter())
        bypass->setValueNotifyingHost (IsBypassed() ? 0.0f : 1.0f);
}

} // namespace quillarbor

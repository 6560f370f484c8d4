#include "processor/audio/OversamplingPlan.h"
#include "processor/ZelthAudioProcessor.h"

#include <fmt/format.h>

void ZelthAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The host, or the block function at a playback start, must never see an exception from
    // here: a plan that cannot be made (no memory for its buffers, say) mutes the instance
    // with a log line instead, and the next prepare plans afresh.
    try
    {
        Plan (sampleRate, maximumExpectedSamplesPerBlock);
    }
    catch (const std::exception& e)
    {
        AbandonPlan (sampleRate, maximumExpectedSamplesPerBlock, e.what());
    }
    catch (...)
    {
        AbandonPlan (sampleRate, maximumExpectedSamplesPerBlock, "unknown failure");
    }
}

void ZelthAudioProcessor::Plan (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto processingRate = static_cast<size_t> (PrepareProcessing (sampleRate, maximumExpectedSamplesPerBlock));
    const auto hostRate = static_cast<size_t> (sampleRate);
    // Whatever was built or kept, every part runs the process's kernel path from here on.
    const struct path_on_return_t
    {
        ZelthAudioProcessor& processor;
        ~path_on_return_t() { processor.UseKernelPath (quillarbor::chosen_kernel_path()); }
    } pathOnReturn { *this };
    if (! ensembles.empty() && ensembles.front().sample_rate == processingRate
        && reverb != nullptr && reverb->sample_rate == hostRate)
        return;
    // Either rate having changed rebuilds both.
    BuildEnsembles (processingRate);
    BuildReverb (hostRate);
}

void ZelthAudioProcessor::AbandonPlan (double sampleRate, int blockSize, const char* reason) noexcept
{
    ForgetPlan();
    ensembles.clear(); // a pair half rebuilt passes audio through; the next prepare builds both
    try
    {
        juce::Logger::writeToLog (fmt::format ("Could not prepare for {} Hz and blocks of {} samples: {}",
                                               static_cast<uint64_t> (sampleRate), blockSize, reason));
    }
    catch (...)
    {
        // Short of memory even for the line: the error code below still mutes.
    }
    try
    {
        errors.Raise (quillarbor::Errors::prepare_failed);
    }
    catch (...)
    {
        // The code is stored before its line is written; only the line can be missing.
    }
}

void ZelthAudioProcessor::UseKernelPath (quillarbor::kernel_path_t path) noexcept
{
    if (! quillarbor::kernel_path_available (path))
        return;
    kernel_path = path;
    oversampler_lanes.kernel_path = path;
    for (auto& ensemble : ensembles)
        ensemble.kernel_path = path;
    if (reverb != nullptr)
    {
        reverb->kernel_path = path;
        reverb->tank.kernel_path = path;
    }
}

namespace quillarbor
{
uint64_t Processor::PrepareProcessing (double sampleRate, int maximumBlockSize)
{
    // A change made on the settings page takes effect here. On the audio thread the file is
    // only read, and only when it changed: a missing key is not written from there.
    settings.Load (! prepare_on_audio_thread);
    published_settings.Publish (settings);

    const auto hostRate = static_cast<uint64_t> (sampleRate);
    const int quality = isNonRealtime() && settings.render_hq ? 1 : settings.quality;

    if (quality == cached_quality && hostRate == cached_host_rate && maximumBlockSize == cached_block_size)
    {
        prepared_since_last_block = true;
        return cached_processing_rate;
    }

    const auto processingRate = setup_oversampling (hostRate, maximumBlockSize, quality, *this, oversampler, oversampler_lanes);
    cached_host_rate = hostRate;
    cached_block_size = maximumBlockSize;
    cached_processing_rate = processingRate;
    cached_quality = quality;
    bypass_buffers.Reset (PlannedLatency());
    bypass_buffers.Prefault (maximumBlockSize);
    prepared_since_last_block = true;
    return processingRate;
}

void Processor::ForgetPlan() noexcept
{
    oversampler_lanes.Unplan();
    try
    {
        oversampler.clearOversamplingStages();
        oversampler.addDummyOversamplingStage();
    }
    catch (...)
    {
        // Without any stage it reports no latency and a factor of 1 all the same.
    }
    cached_host_rate = 0;
    cached_block_size = 0;
    cached_processing_rate = 0;
    cached_quality = 99;
}
} // namespace quillarbor

// The update check as instances come and go: only an instance that starts while no other
// lives fetches, and the last one to go releases the shared fetch.
#include "processor/update/RemoteStatus.h"
#include "processor/state/Settings.h"
#include "processor/ZelthAudioProcessor.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace
{
bool FetchStarted()
{
    const std::lock_guard<std::mutex> lock (remote_status_mutex);
    return remote_status_slot.valid();
}

// The address of the shared result identifies the fetch (the product's feed address cannot
// be reached here, so the fetch ends at once).
const quillarbor::ParsedRemoteStatus* SharedResult()
{
    const std::lock_guard<std::mutex> lock (remote_status_mutex);
    return remote_status_slot.valid() ? &remote_status_slot.get() : nullptr;
}
} // namespace

TEST (UpdateCheckLifecycle, OnlyThePrimaryInstanceFetchesAndTheLastReleases)
{
    TempUserFolder user;
    ASSERT_FALSE (FetchStarted());

    auto first = std::make_unique<ZelthAudioProcessor>();
    ASSERT_TRUE (first->IsPrimary());
    const auto* fetch = SharedResult();
    ASSERT_NE (fetch, nullptr);

    auto second = std::make_unique<ZelthAudioProcessor>();
    EXPECT_FALSE (second->IsPrimary());
    EXPECT_EQ (SharedResult(), fetch) << "a second live instance must not start another fetch";

    first.reset();
    EXPECT_EQ (SharedResult(), fetch) << "the fetch stays while an instance lives";
    second.reset();
    EXPECT_FALSE (FetchStarted());

    auto third = std::make_unique<ZelthAudioProcessor>();
    EXPECT_TRUE (third->IsPrimary());
    EXPECT_TRUE (FetchStarted()) << "the first instance after all were gone fetches again";
    third.reset();
    EXPECT_FALSE (FetchStarted());
}

TEST (UpdateCheckLifecycle, NoFetchWithTheSettingOff)
{
    TempUserFolder user;
    quillarbor::Errors errors;
    quillarbor::Errors* slot = &errors;
    settings_set_update_check (slot, 0);

    auto only = std::make_unique<ZelthAudioProcessor>();
    EXPECT_TRUE (only->IsPrimary());
    EXPECT_FALSE (FetchStarted());
    EXPECT_EQ (only->GetRemoteStatus().kind, 3);
}

TEST (UpdateCheckLifecycle, TheSettingOffShowsNothingWhateverTheSharedFetchHolds)
{
    TempUserFolder user;
    quillarbor::Errors errors;
    quillarbor::Errors* slot = &errors;

    auto first = std::make_unique<ZelthAudioProcessor>();
    ASSERT_TRUE (FetchStarted());
    SharedResult(); // waits for the fetch: the product's feed cannot be reached here

    // Turned off on the settings page: a new instance reads it at construction...
    settings_set_update_check (slot, 0);
    auto second = std::make_unique<ZelthAudioProcessor>();
    EXPECT_EQ (second->GetRemoteStatus().kind, 3);
    EXPECT_EQ (second->GetRemoteStatus().text, "");

    // ...a running one at its next prepare, even after it reached a final kind.
    EXPECT_EQ (first->GetRemoteStatus().kind, 2);
    first->prepareToPlay (48000.0, 512);
    EXPECT_EQ (first->GetRemoteStatus().kind, 3);

    // Turned on again, a kind once reached stays: the shared fetch is not polled again.
    settings_set_update_check (slot, 1);
    first->prepareToPlay (48000.0, 512);
    EXPECT_EQ (first->GetRemoteStatus().kind, 3);
    second->prepareToPlay (48000.0, 512);
    EXPECT_EQ (second->GetRemoteStatus().kind, 3);

    // A third instance with the setting on reads the shared result.
    auto third = std::make_unique<ZelthAudioProcessor>();
    EXPECT_EQ (third->GetRemoteStatus().kind, 2);
}

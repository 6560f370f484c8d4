#pragma once

#include <atomic>
#include <string>

namespace quillarbor
{
/** The error slot of one processor instance.

    A non-zero code mutes the instance until the user clears it. Raising is lock-free and
    may happen on any thread; a code is logged once per change, not once per block. */
class Errors
{
public:
    enum Code : int
    {
        none = 0,
        unsupported_io = 1,
        broken_resource_file = 2,
        missing_image = 3,
        resources_not_readable = 4,
        data_not_writable = 5,
        output_too_loud = 6,
        /** Prepare could not make its plan (no memory for its buffers, say). It has no text of
            its own ("unhandled error"): the log line written before it says what failed. */
        prepare_failed = 7,
    };

    void Raise (int code);

    /** The user's recovery action: logs "Clearing errors" when a code was set. */
    void Clear();

    int Get() const noexcept { return code.load(); }

    static std::string Text (int code);

private:
    std::atomic<int> code { 0 };
};
} // namespace quillarbor

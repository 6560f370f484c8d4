/*
 * Returns the current update notice by value.
 */
#include "processor/Processor.h"

namespace quillarbor
{
remote_status_t Processor::GetRemoteStatus()
{
    return remote_status;
}
} // namespace quillarbor

#include "processor/Processor.h"

namespace quillarbor
{
std::string Processor::GetDiagnosticsText() const
{
    return {};
}
} // namespace quillarbor

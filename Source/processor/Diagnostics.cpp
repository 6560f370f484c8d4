#include "processor/Processor.h"
#include "processor/ProductInfo.h"

#include <fmt/format.h>

namespace quillarbor
{
std::string Processor::GetDiagnosticsText() const
{
    // The blank before the line break after the host rate is part of the text.
    return fmt::format ("plugin version: {}\nbuild date: {} {}\nactive instances: {}\nsample rate (host): {} \n"
                        "sample rate (internal): {}\nprocessing mode: {}\nnominal blocksize: {}",
                        product::version_text, __DATE__, __TIME__, instance_count.load(), published_plan.host_rate.load(),
                        published_plan.processing_rate.load(), published_plan.quality.load(),
                        static_cast<uint64_t> (published_plan.block_size.load()));
}
} // namespace quillarbor

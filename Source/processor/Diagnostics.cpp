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
                        product::version_text, __DATE__, __TIME__, instance_count.load(), cached_host_rate.load(),
                        cached_processing_rate.load(), cached_quality.load(), static_cast<uint64_t> (cached_block_size.load()));
}
} // namespace quillarbor

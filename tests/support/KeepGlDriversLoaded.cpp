#include "Sanitizers.h"

#if defined(ZELTH_ADDRESS_SANITIZER)
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace
{
/** Mesa's GL drivers (its "dri" folder) keep a little memory of their own through their
    globals for as long as they are loaded. When JUCE closes its display connection at the end
    of the program, Mesa unloads the driver without freeing it, so that memory looks lost to
    LeakSanitizer, which looks only after that, and it cannot tell whose it was, as the driver's
    code is gone. Marked as never to be unloaded, the driver keeps the memory in view: a fault
    of Mesa's that this project cannot mend, and no suppression can name. */
class KeepGlDriversLoaded : public ::testing::Environment
{
public:
    void TearDown() override
    {
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void*)
        {
            if (info->dlpi_name != nullptr && std::strstr (info->dlpi_name, "/dri/") != nullptr)
                dlopen (info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE); // loads nothing
            return 0;
        }, nullptr);
    }
};

[[maybe_unused]] auto* const keep_gl_drivers_loaded = ::testing::AddGlobalTestEnvironment (new KeepGlDriversLoaded);
} // namespace
#endif

// This test program gets its own /opt (the all-users data folder on Linux) when the system
// allows a private mount namespace (root, as in CI): the packs the tests install, remove or
// hide there are then seen by this process only, and a real installation is left alone even
// when several test programs run at once. Without it the tests fall back to the real folder
// and put back what they found (InstalledResources).
#include "PrivateOpt.h"

namespace
{
const scoped_private_opt_t private_opt ("zelth-assets-opt");
} // namespace

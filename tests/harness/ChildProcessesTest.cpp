// ChildProcesses() answers "none left behind" in many tests: an answer it cannot give must fail
// those tests, not pass them.
#include "ChildProcesses.h"
#include "FileStandIn.h"
#include "PrivateNamespaces.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
TEST (ChildProcesses, AProcFolderThatDoesNotShowTheProgramIsAnError)
{
    ASSERT_TRUE (private_namespaces::OptInPlace()) << private_namespaces::Failure();
    // An empty folder in place of /proc, seen by this program alone: /proc not mounted.
    TempFolder empty;
    const FileStandIn hidden (empty.Get().getFullPathName().toStdString(), "/proc");
    ASSERT_TRUE (hidden.InPlace());
    EXPECT_THROW (ChildProcesses(), std::runtime_error);
}
} // namespace

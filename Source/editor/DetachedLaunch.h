#pragma once

#include <string>

/** Runs a shell command line in the background, detached from the caller: in a session of its
    own, a child of the system rather than of the host, so that nothing is left for the host to
    wait for, whether the command runs for long or fails at once. Returns whether the command
    was started (not whether it succeeded). Waits only for the short-lived shell that starts it. */
bool launch_detached (const std::string& commandLine);

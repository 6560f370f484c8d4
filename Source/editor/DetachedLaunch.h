#pragma once

#include <string>

/** Runs a shell command line in the background, detached from the caller: in a session of its
    own, a child of the system rather than of the host, so that nothing is left for the host to
    wait for, whether the command runs for long or fails at once. It holds nothing of the host's
    but the environment: standard input, output and error on /dev/null, no other descriptor,
    the default signal mask and handling, the root as its folder. Returns whether the command
    was started (not whether it succeeded). Waits only for the short-lived program that starts it. */
bool launch_detached (const std::string& commandLine);

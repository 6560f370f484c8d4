#pragma once

#include <chrono>
#include <string>

/** A stand-in for the system's name resolver inside a test program: the program's own
    getaddrinfo (ResolverStandIn.cpp), which every library of the process calls, libcurl's
    resolver threads and a loaded plug-in module included. Names a test has not set up go
    to the system's resolver unchanged. A name that is set up never leaves the machine: it
    answers late or not at all, and then with the loopback address. */
namespace resolver_stand_in
{
/** Lookups of `name` answer after `delay`. */
void AnswerLate (const std::string& name, std::chrono::milliseconds delay);

/** Lookups of `name` wait until `Answer` (an offline machine whose resolver never answers). */
void NeverAnswer (const std::string& name);

/** Lets every waiting and later lookup of `name` answer at once. */
void Answer (const std::string& name);

/** Lookups of `name` that have started, and those that have returned to their caller. */
int LookupsStarted (const std::string& name);
int LookupsFinished (const std::string& name);
} // namespace resolver_stand_in

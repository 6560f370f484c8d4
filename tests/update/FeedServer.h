/*
 * Runs a Python script as a child process for as long as the object lives, joined to it by two
 * pipes. The constructor reads one JSON line from the child's standard output, giving the ports
 * and the authority file, and checks it. The address methods build loopback URLs from those ports,
 * Requests reads requests.log from the folder handed to the script, and Stop ends the child.
 */
#pragma once

#include "TempFolder.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

/** The loopback servers of feed_server.py, run for the lifetime of the object.
    The script makes its own certificate authority; `ca_file` is the one file a
    client must trust to reach the "https" server. The script stops by itself when
    this object closes its standard input, or after a few minutes at most. */
class FeedServer
{
public:
    FeedServer()
    {
        // Loopback addresses must never go through a proxy of the environment.
        ::setenv ("NO_PROXY", "127.0.0.1,localhost", 1);
        ::setenv ("no_proxy", "127.0.0.1,localhost", 1);

        // Close-on-exec keeps every pipe end out of the script except the two that dup2 makes its
        // standard input and output, since dup2 does not copy the flag. With no other copy of the
        // write end left, closing stdin_of_server gives the script end of file.
        int toChild[2], fromChild[2];
        if (::pipe2 (toChild, O_CLOEXEC) != 0 || ::pipe2 (fromChild, O_CLOEXEC) != 0)
            throw std::runtime_error ("no pipes for the feed server");

        // Both paths are built before fork, so the child only duplicates descriptors and calls
        // exec. If exec fails, the child exits with 127, the parent reads end of file, and the
        // check below throws.
        const auto script = ScriptPath().getFullPathName().toStdString();
        const auto work = folder.Get().getFullPathName().toStdString();
        pid = ::fork();
        if (pid == 0)
        {
            ::dup2 (toChild[0], 0);
            ::dup2 (fromChild[1], 1);
            ::execlp ("python3", "python3", script.c_str(), work.c_str(), static_cast<char*> (nullptr));
            ::_exit (127);
        }
        ::close (toChild[0]);
        ::close (fromChild[1]);
        stdin_of_server = toChild[1];
        if (pid < 0)
            throw std::runtime_error ("could not start the feed server");

        const auto line = ReadLine (fromChild[0], 30000);
        ::close (fromChild[0]);
        // A missing key, or a line that is not JSON, gives a void var, which reads as 0 or as
        // empty text; every such failure lands in the check below.
        const auto ports = juce::JSON::parse (juce::String (line));
        https = ports["https"];
        wrong_host = ports["wrong_host"];
        plain = ports["plain"];
        silent = ports["silent"];
        ca_file = ports["ca"].toString().toStdString();
        if (https == 0 || plain == 0 || wrong_host == 0 || silent == 0 || ca_file.empty())
        {
            // A constructor that throws runs no destructor, so the child is stopped here.
            Stop();
            throw std::runtime_error ("the feed server did not start: '" + line + "'");
        }
    }

    ~FeedServer() { Stop(); }

    std::string Https (const std::string& path) const { return Address ("https", https, path); }
    std::string Plain (const std::string& path) const { return Address ("http", plain, path); }
    std::string WrongHost (const std::string& path) const { return Address ("https", wrong_host, path); }
    std::string Silent (const std::string& path) const { return Address ("https", silent, path); }

    /** Every request the servers received so far, as "<server> <path>". */
    std::vector<std::string> Requests() const
    {
        juce::StringArray lines;
        lines.addLines (folder.Get().getChildFile ("requests.log").loadFileAsString());
        lines.removeEmptyStrings();
        std::vector<std::string> result;
        for (const auto& line : lines)
            result.push_back (line.toStdString());
        return result;
    }

    int https = 0, wrong_host = 0, plain = 0, silent = 0;
    std::string ca_file;

private:
    // Closing standard input first lets the script end by itself; SIGTERM then makes sure of it,
    // and waitpid reaps the child. Both handles are set to -1, so a second call does nothing.
    void Stop()
    {
        if (stdin_of_server >= 0)
            ::close (stdin_of_server);
        stdin_of_server = -1;
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
        pid = -1;
    }

    static std::string Address (const char* scheme, int port, const std::string& path)
    {
        return std::string (scheme) + "://127.0.0.1:" + std::to_string (port) + path;
    }

    static juce::File ScriptPath()
    {
        if (const char* source = std::getenv ("ZELTH_SOURCE_DIR"))
            return juce::File (source).getChildFile ("tests/update/feed_server.py");
        return juce::File (__FILE__).getSiblingFile ("feed_server.py");
    }

    // Appends reads of up to 512 bytes until a newline arrives, the deadline passes, poll fails or
    // the pipe ends. Each poll gets only the time left: with a 30000 ms limit and 12000 ms gone,
    // it waits at most 18000 ms more.
    static std::string ReadLine (int fd, int timeoutMs)
    {
        std::string line;
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        while (line.find ('\n') == std::string::npos)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= deadline)
                break;
            pollfd wait { fd, POLLIN, 0 };
            if (::poll (&wait, 1, static_cast<int> (deadline - now)) <= 0)
                break;
            char buffer[512];
            const auto got = ::read (fd, buffer, sizeof (buffer));
            if (got <= 0)
                break;
            line.append (buffer, static_cast<size_t> (got));
        }
        return line;
    }

    // Declared first, so it exists before the constructor forks and is destroyed only after the
    // destructor has stopped the child.
    TempFolder folder;
    pid_t pid = -1;
    int stdin_of_server = -1;
};

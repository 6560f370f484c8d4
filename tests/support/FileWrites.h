#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

/** Counts the writes of one file from now on, as the system reports them on its folder (which
    must exist): each time the file is closed after writing, or another file is renamed onto
    it, as JUCE replaces a file. The reports wait in a queue until counted, so nothing here
    depends on timing. */
class FileWrites
{
public:
    explicit FileWrites (const juce::File& file)
        : name (file.getFileName().toStdString()),
          queue (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        const auto folder = file.getParentDirectory().getFullPathName();
        if (queue < 0 || ::inotify_add_watch (queue, folder.toRawUTF8(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
            ADD_FAILURE() << "cannot watch " << folder << ": " << std::strerror (errno);
    }

    ~FileWrites()
    {
        if (queue >= 0)
            ::close (queue);
    }

    /** The writes since the last call (or since this was made). */
    int Take()
    {
        int writes = 0;
        alignas (inotify_event) char reports[64 * 1024];
        for (ssize_t got; (got = ::read (queue, reports, sizeof (reports))) > 0;)
            for (ssize_t at = 0; at < got;)
            {
                const auto* report = reinterpret_cast<const inotify_event*> (reports + at);
                if ((report->mask & IN_Q_OVERFLOW) != 0)
                    ADD_FAILURE() << "reports of writes were lost";
                else if (report->len > 0 && name == report->name)
                    ++writes;
                at += static_cast<ssize_t> (sizeof (inotify_event) + report->len);
            }
        return writes;
    }

private:
    std::string name;
    int queue;

    JUCE_DECLARE_NON_COPYABLE (FileWrites)
};

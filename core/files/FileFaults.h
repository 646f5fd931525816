#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The seam through which the shared files' own system calls can be made to fail as a busy,
    locked-down, full or remote disk makes them fail: a file another program holds open, a
    refused create, write, sync, rename or delete, a folder lock the file system does not
    support. Each such call in core/files asks check() first and, given a fault, fails as the
    system would have.

    Only tests set a rule; without one check() costs one atomic read. Any thread but the audio
    thread; a rule is set and cleared while no file call runs. */
class FileFaults
{
public:
    enum class Call
    {
        openToRead,   // a shared file (or a set of waiting changes) opened for reading
        create,       // a temporary file made for a write (the call names the file it replaces)
        write,        // its bytes written (a full disk, a size limit)
        sync,         // its bytes sent to the disk
        rename,       // a finished temporary file renamed over its file, or a set claimed
        remove,       // a file removed: a merged set, a temporary file, an own set replaced or withdrawn
        setAside,     // a file renamed to a backup name beside itself
        putBack,      // a backup renamed back to its file's name
        lockFolder,   // the lock taken on the folder itself
        lockFile      // the lock taken on the folder's lock file
    };

    enum class Fault
    {
        none,
        busy,         // another program holds the file: the same call may work a moment later
        denied,       // refused for good (permissions, a read-only place, too many open files)
        unsupported   // the file system has no such call (a folder lock on a network share)
    };

    using Rule = std::function<Fault (Call call, const juce::File& file)>;

    /** The fault a call on `file` meets now. */
    static Fault check (Call call, const juce::File& file);

    /** Puts `rule` in place for its lifetime. */
    class Scoped
    {
    public:
        explicit Scoped (Rule rule);
        ~Scoped();

        Scoped (const Scoped&) = delete;
        Scoped& operator= (const Scoped&) = delete;
    };

private:
    static Rule& rule();
    static std::atomic<bool>& active();
};

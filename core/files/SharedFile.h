#pragma once

#include <juce_core/juce_core.h>

#include <optional>

#include "PlainFileReader.h"

/** One of the plug-in's own files, which the user may have put anything in its place: a file of
    another kind, a folder, a pipe, a link. Reads are bounded and never block: the place is
    opened without waiting and what was opened is checked, never what was there a moment before.
    What cannot be read is never written over but renamed beside itself first; writes replace the
    file whole and go through a link to its target, so the link stays a link.

    Holds no lock: the caller keeps other instances out (FileStoreLock). */
class SharedFile
{
public:
    /** Which file was read and how it stood (PlainFileReader). */
    using Stamp = PlainFileReader::Stamp;

    /** What was found at the file's place. */
    struct Snapshot
    {
        /** Something is there: a file, a folder, a pipe, a link (even one that leads nowhere). */
        bool present = false;
        /** It is (or a link leads to) a plain file, which was opened. */
        bool plain = false;
        /** That plain file was read to its end within the bound. */
        bool whole = false;
        /** Something there (no pipe, folder or dangling link) could not be opened or read: another
            program holds it, or it may not be read now. It tells nothing about the file. */
        bool unreadable = false;
        /** Its first bytes, at most the bound; empty when it is no plain file or cannot be opened. */
        juce::MemoryBlock bytes;
        /** The plain file that was read; the default stamp when none was. */
        Stamp stamp;
    };

    SharedFile (juce::File place, size_t readLimit);

    Snapshot read() const;

    /** Renames whatever is at the place (a link itself, not its target) to a new name beside it,
        made from the file's own name and the time; an earlier backup is never replaced. Returns
        the backup, or a null file when nothing could be renamed. */
    juce::File moveAside() const;

    /** Renames a backup that moveAside() made back to the place, when nothing has come there
        since; true when it is back. */
    bool putBack (const juce::File& backup) const;

    /** Replaces the file (a link's target) whole, through a temporary file and a rename; a busy
        old file is not waited for past `giveUpAtMs` when given (SafeFileWriter). */
    bool replace (const void* data, size_t size, std::optional<double> giveUpAtMs = {}) const;

    /** The place with its links followed; the place itself when it is no link. */
    juce::File target() const;

    const juce::File& place() const { return where; }

    /** The backup name of `file` for a time and an attempt (0 first): "<name>.<yyyymmdd-hhmmss>.bak",
        then "<name>.<yyyymmdd-hhmmss>-2.bak" and so on, beside the file. */
    static juce::File backupName (const juce::File& file, juce::Time when, int attempt);

    /** Something is at the place, a link that leads nowhere included. */
    static bool isPresent (const juce::File& file);

private:
    static bool renameWithoutReplacing (const juce::File& from, const juce::File& to);

    juce::File where;
    size_t limit;
};

#pragma once

#include <juce_core/juce_core.h>

/** A file opened for reading only when it is a plain file. The open never waits: a pipe or a
    device put in the file's place, even between someone's look at the place and this open, is
    opened without blocking, found out by what was opened, and closed again unread. Links are
    followed by the system as it opens, so nothing can be swapped in between either.

    Owns the open file while it lives. Any thread but the audio thread. */
class PlainFileReader
{
public:
    /** Which file was opened and how it stood: another writer that changes the file between two
        reads changes its stamp. */
    struct Stamp
    {
        juce::uint64 device = 0, identity = 0;
        juce::int64 size = -1, modifiedNs = 0;

        bool operator== (const Stamp& other) const;
        bool operator!= (const Stamp& other) const { return ! operator== (other); }
    };

    explicit PlainFileReader (const juce::File& file);
    ~PlainFileReader();

    PlainFileReader (const PlainFileReader&) = delete;
    PlainFileReader& operator= (const PlainFileReader&) = delete;

    /** A plain file was opened. */
    bool isOpen() const;

    /** Something that may well be a plain file is there but could not be opened or read: another
        program holds it, it may not be read, or no more files may be opened. Nothing can be said
        about its contents. */
    bool couldNotRead() const { return refused; }

    /** Reads from the start up to `limit` bytes; `ended` tells whether the file ended within
        them. */
    juce::MemoryBlock readUpTo (size_t limit, bool& ended);

    /** The file as it stood after the last read (or the open). */
    const Stamp& stamp() const { return stood; }

private:
    bool describe();
    juce::int64 readSome (char* destination, size_t count);
    void close();

    bool refusedBy (int error) const;

    Stamp stood;
    bool refused = false;
   #if JUCE_WINDOWS
    void* handle = nullptr;
   #else
    int descriptor = -1;
   #endif
};

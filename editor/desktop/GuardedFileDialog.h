#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FileMan;

/** A file dialog that runs no modal loop and hands the chosen file on only while the component
    that opened it still exists. The dialog belongs to the editor's file reader (FileMan): a
    host may close the editor while it is open, and the dialog then closes with the editor,
    with nothing of the closed editor touched. Message thread only. */
class GuardedFileDialog
{
public:
    using Chosen = std::function<void (const juce::File& file)>;

    /** `chosen`, called only for a chosen file (not a cancelled dialog) and only while `owner`
        exists. */
    static Chosen guard (juce::Component& owner, Chosen chosen);

    /** Opens `files`' dialog for a file to read, or with `forSaving` for a file to write (asking
        before it replaces one), and returns at once; the file goes to `chosen` through guard. */
    static void open (FileMan& files, juce::Component& owner, const juce::String& title, const juce::String& patterns,
                      bool forSaving, Chosen chosen);
};

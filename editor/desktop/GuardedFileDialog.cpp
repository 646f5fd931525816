/*
 * Wraps the caller's callback in a check before FileMan gets it, since the answer comes after open
 * has returned. The wrapper holds the owner weakly: the pointer reads null once that component is
 * deleted.
 */
#include "GuardedFileDialog.h"

#include "core/files/FileMan.h"

GuardedFileDialog::Chosen GuardedFileDialog::guard (juce::Component& owner, Chosen chosen)
{
    juce::Component::SafePointer<juce::Component> stillThere (&owner);

    return [stillThere, chosen = std::move (chosen)] (const juce::File& file)
    {
        if (file != juce::File() && stillThere != nullptr && chosen)
            chosen (file);
    };
}

void GuardedFileDialog::open (FileMan& files, juce::Component& owner, const juce::String& title,
                              const juce::String& patterns, bool forSaving, Chosen chosen)
{
    files.showFileDialog (title, patterns, forSaving, guard (owner, std::move (chosen)));
}

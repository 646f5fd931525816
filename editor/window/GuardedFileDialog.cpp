#include "GuardedFileDialog.h"

#include <memory>

GuardedFileDialog::Chosen GuardedFileDialog::guard (juce::Component& owner, Chosen chosen)
{
    juce::Component::SafePointer<juce::Component> stillThere (&owner);

    return [stillThere, chosen = std::move (chosen)] (const juce::File& file)
    {
        if (file != juce::File() && stillThere != nullptr && chosen)
            chosen (file);
    };
}

void GuardedFileDialog::open (juce::Component& owner, const juce::String& title, const juce::String& patterns,
                              bool forSaving, Chosen chosen)
{
    // The dialog keeps itself alive through its own callback, so that it outlives the owner;
    // it is let go by a later message, once the framework has finished with it.
    auto dialog = std::make_shared<juce::FileChooser> (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                       patterns);

    const int flags = juce::FileBrowserComponent::canSelectFiles
                    | (forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                 : juce::FileBrowserComponent::openMode);

    dialog->launchAsync (flags, [keepAlive = dialog, guarded = guard (owner, std::move (chosen))] (const juce::FileChooser& done) mutable
    {
        guarded (done.getResult());
        juce::MessageManager::callAsync ([finished = std::move (keepAlive)] {});
    });
}

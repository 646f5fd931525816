#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One file dialog for a file to read or to write, open from construction until the user
    confirms or cancels it, or until it is destroyed: destroying it closes and destroys every
    window it opened (the dialog, its questions) at once.

    Where the platform has a dialog of its own the framework's native dialog is shown (a
    separate process on Linux, ended with this object). Otherwise, as on most Linux desktops,
    the framework's file browser is shown in a window of this object's own, without the
    framework's modal state: a host that closes the editor then finds nothing modal and the
    editor goes at once, taking the dialog with it. The dialog still holds the editor: a
    transparent veil over the component it holds takes the clicks there and brings the dialog to
    the front, and the question before a file is replaced (or a folder made) holds the dialog
    the same way.

    When the dialog closes it is hidden at once, before the answer is handed on, and the
    component it held is repainted. Message thread only. */
class FileDialog : private juce::ComponentListener
{
public:
    /** The chosen file, or File() when the dialog was cancelled; called once at most, never
        once the dialog is destroyed. */
    using Chosen = std::function<void (const juce::File& file)>;

    /** Opens the dialog (`forSaving`: for a file to write, asking before it replaces one),
        holding `holds` (may be null) while it is open. */
    FileDialog (const juce::String& title, const juce::String& patterns, bool forSaving, juce::Component* holds,
                Chosen chosen);
    ~FileDialog() override;

    /** Whether the dialog is still waiting for the user. */
    bool isOpen() const { return ! finished; }

    /** The dialog's own window and its question, while shown; null otherwise (or with the
        platform's dialog). For tests. */
    juce::Component* browserWindow() const;
    juce::Component* questionWindow() const;

private:
    struct Veil;
    struct Browser;

    void openBrowser (const juce::String& title, const juce::String& patterns, bool forSaving);
    void openNative (const juce::String& title, const juce::String& patterns, bool forSaving);
    void confirm();
    void askBeforeReplacing (const juce::File& file);
    void askForNewFolder();
    void closeQuestion();
    void finish (const juce::File& file);
    void bringToFront();
    void componentMovedOrResized (juce::Component& component, bool moved, bool resized) override;

    juce::Component::SafePointer<juce::Component> held;
    std::unique_ptr<Veil> veil;
    std::unique_ptr<Browser> browser;
    std::unique_ptr<juce::AlertWindow> question;
    std::unique_ptr<juce::AlertWindow> retiredQuestion;
    std::unique_ptr<juce::FileChooser> native;
    Chosen chosen;
    bool saving = false;
    bool finished = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (FileDialog)
};

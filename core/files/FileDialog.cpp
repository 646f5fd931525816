#include "FileDialog.h"

namespace
{
/** The text button of `parent`'s subtree that reads `text`; null when there is none. */
juce::TextButton* buttonReading (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* found = buttonReading (*child, text))
            return found;
    }

    return nullptr;
}

/** The first text field of `parent`'s subtree: the browser's file-name box. */
juce::TextEditor* firstTextField (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;

        if (auto* found = firstTextField (*child))
            return found;
    }

    return nullptr;
}

} // namespace

/** Takes the clicks on the component a dialog holds: the dialog comes to the front instead. */
struct FileDialog::Veil : public juce::Component
{
    explicit Veil (std::function<void()> pressedThen) : pressed (std::move (pressedThen))
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
        setAlwaysOnTop (true);
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        if (pressed)
            pressed();
    }

    std::function<void()> pressed;
};

/** The framework's dialog box, which hands the keyboard it gets on to the file-name box. */
struct NameFirstBox : public juce::FileChooserDialogBox
{
    using juce::FileChooserDialogBox::FileChooserDialogBox;

    void focusGained (FocusChangeType) override
    {
        if (auto* name = firstTextField (*this))
            name->grabKeyboardFocus();
    }
};

/** The framework's file browser in the framework's dialog box, in a window of its own. */
struct FileDialog::Browser
{
    Browser (const juce::String& title, const juce::String& patterns, bool forSaving)
        : filter (patterns, {}, {}),
          browser (juce::FileBrowserComponent::canSelectFiles
                       | (forSaving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory), &filter, nullptr),
          box (title, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId), nullptr)
    {
    }

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    NameFirstBox box;
};

FileDialog::FileDialog (const juce::String& title, const juce::String& patterns, bool forSaving, juce::Component* holds,
                        Chosen chosenFile)
    : held (holds), chosen (std::move (chosenFile)), saving (forSaving)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        openNative (title, patterns, forSaving);
    else
        openBrowser (title, patterns, forSaving);
}

FileDialog::~FileDialog()
{
    *alive = false;

    if (held != nullptr)
        held->removeComponentListener (this);

    // Every window goes now, question first: nothing of it is left to paint or answer later.
    question.reset();
    retiredQuestion.reset();
    browser.reset();
    native.reset();
    veil.reset();
}

juce::Component* FileDialog::browserWindow() const
{
    return browser != nullptr && browser->box.isVisible() ? &browser->box : nullptr;
}

juce::Component* FileDialog::questionWindow() const
{
    return question != nullptr && question->isVisible() ? question.get() : nullptr;
}

void FileDialog::openNative (const juce::String& title, const juce::String& patterns, bool forSaving)
{
    native = std::make_unique<juce::FileChooser> (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory), patterns);

    const int flags = juce::FileBrowserComponent::canSelectFiles
                    | (forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                 : juce::FileBrowserComponent::openMode);

    native->launchAsync (flags, [this, stillAlive = alive] (const juce::FileChooser& done)
    {
        if (*stillAlive)
            finish (done.getResult());
    });
}

void FileDialog::openBrowser (const juce::String& title, const juce::String& patterns, bool forSaving)
{
    browser = std::make_unique<Browser> (title, patterns, forSaving);
    auto& box = browser->box;
    auto& content = *box.getContentComponent();

    // The box's own buttons would leave a modal state that it is not in: they answer here.
    if (auto* ok = buttonReading (content, browser->browser.getActionVerb()))
        ok->onClick = [this] { confirm(); };

    if (auto* cancel = buttonReading (content, TRANS ("Cancel")))
        cancel->onClick = [this] { finish ({}); };

    if (auto* newFolder = buttonReading (content, TRANS ("New Folder")))
        newFolder->onClick = [this] { askForNewFolder(); };

    if (held != nullptr)
    {
        veil = std::make_unique<Veil> ([this] { bringToFront(); });
        held->addAndMakeVisible (veil.get());
        veil->setBounds (held->getLocalBounds());
        held->addComponentListener (this);
    }

    box.centreWithDefaultSize (nullptr);
    box.setVisible (true);
    box.toFront (true);

    // The name can be typed at once, and Return confirms it (also once the window has the
    // system's focus, which comes later).
    if (auto* name = firstTextField (browser->browser))
        name->grabKeyboardFocus();
}

void FileDialog::componentMovedOrResized (juce::Component& component, bool, bool resized)
{
    if (resized && veil != nullptr && &component == held.getComponent())
        veil->setBounds (component.getLocalBounds());
}

void FileDialog::bringToFront()
{
    if (question != nullptr)
        question->toFront (true);
    else if (browser != nullptr)
        browser->box.toFront (true);
}

void FileDialog::confirm()
{
    if (finished || browser == nullptr || question != nullptr || ! browser->browser.currentFileIsValid())
        return;

    const auto file = browser->browser.getSelectedFile (0);

    if (saving && file.exists())
        askBeforeReplacing (file);
    else
        finish (file);
}

void FileDialog::askBeforeReplacing (const juce::File& file)
{
    question = std::make_unique<juce::AlertWindow> (TRANS ("File already exists"),
                                                    TRANS ("There's already a file called: FLNM").replace ("FLNM", file.getFullPathName())
                                                        + "\n\n" + TRANS ("Are you sure you want to overwrite it?"),
                                                    juce::MessageBoxIconType::WarningIcon, &browser->box);
    question->addButton (TRANS ("Overwrite"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    question->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (auto* overwrite = buttonReading (*question, TRANS ("Overwrite")))
        overwrite->onClick = [this, file] { finish (file); };

    if (auto* cancel = buttonReading (*question, TRANS ("Cancel")))
        cancel->onClick = [this] { closeQuestion(); };

    browser->box.setEnabled (false);
    question->setVisible (true);
    question->toFront (true);
}

void FileDialog::askForNewFolder()
{
    if (finished || browser == nullptr || question != nullptr)
        return;

    const auto parent = browser->browser.getRoot();

    if (! parent.isDirectory())
        return;

    question = std::make_unique<juce::AlertWindow> (TRANS ("New Folder"), TRANS ("Please enter the name for the folder"),
                                                    juce::MessageBoxIconType::NoIcon, &browser->box);
    question->addTextEditor ("Folder Name", {}, {}, false);
    question->addButton (TRANS ("Create Folder"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    question->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (auto* create = buttonReading (*question, TRANS ("Create Folder")))
    {
        create->onClick = [this, parent]
        {
            const auto name = juce::File::createLegalFileName (question->getTextEditorContents ("Folder Name"));

            if (name.isNotEmpty())
                parent.getChildFile (name).createDirectory();

            browser->browser.refresh();
            closeQuestion();
        };
    }

    if (auto* cancel = buttonReading (*question, TRANS ("Cancel")))
        cancel->onClick = [this] { closeQuestion(); };

    browser->box.setEnabled (false);
    question->setVisible (true);
    question->toFront (true);
}

void FileDialog::closeQuestion()
{
    if (question == nullptr)
        return;

    // Hidden now and destroyed by a later message (or with this object): this runs inside one
    // of its buttons.
    question->setVisible (false);
    retiredQuestion = std::move (question);

    if (browser != nullptr)
    {
        browser->box.setEnabled (true);
        browser->box.toFront (true);
    }

    juce::MessageManager::callAsync ([this, stillAlive = alive]
    {
        if (*stillAlive && question == nullptr)
            retiredQuestion.reset();
    });
}

void FileDialog::finish (const juce::File& file)
{
    if (finished)
        return;

    finished = true;

    // Hidden before anything else happens: the answer may take a while (a file read), and the
    // editor under the dialog must show what is there at once.
    if (question != nullptr)
        question->setVisible (false);

    if (browser != nullptr)
        browser->box.setVisible (false);

    veil.reset();

    if (held != nullptr)
    {
        held->removeComponentListener (this);

        if (auto* top = held->getTopLevelComponent())
            top->repaint();
    }

    // The answer may end this object (the editor closes): nothing of it is touched after.
    auto answer = std::move (chosen);

    if (answer)
        answer (file);
}

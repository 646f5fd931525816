/*
 * Builds and tears down the real editor for window tests. The temporary home is set before the
 * processor exists, and processor, editor and mouse are each made from the one before.
 */
#include "EditorWindowRig.h"

#include "tests/support/common/TestHome.h"

bool EditorWindowRig::hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

void EditorWindowRig::open()
{
    useTemporaryHome();
    processor = std::make_unique<QuorixAudioProcessor>();
    processor->state.controllerSettings.firstOpenDone = true;
    processor->editorWidth = 1191;
    processor->editorHeight = 700;
    editor.reset (dynamic_cast<QuorixAudioProcessorEditor*> (processor->createEditor()));
    mouse = std::make_unique<PeerMouse> (*editor);
}

void EditorWindowRig::close()
{
    mouse.reset();
    editor.reset();
    processor.reset();
}

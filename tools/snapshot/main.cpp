/*
 * Command-line program that runs the six snapshot groups one after another into a single folder
 * and adds up their failures. The groups share that folder, its index and the default look and
 * feel, so they run in a fixed order inside one block. The exit code tells a script the outcome: 0
 * for success, 1 for a failed folder or picture, 2 for wrong usage.
 */
#include "BankSnapshots.h"
#include "ControlSnapshots.h"
#include "DialogSnapshots.h"
#include "EditorSnapshots.h"
#include "KeyboardSnapshots.h"
#include "PanelSnapshots.h"
#include "editor/look/QuorixLookAndFeel.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: quorix_snapshot <output folder>\n";
        return 2;
    }

    // Must outlive the block below, since components and fonts need JUCE running until they are
    // destroyed.
    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    int failures = 0;

    {
        // The editor draws every text in the embedded face; so do its pictures here.
        QuorixLookAndFeel lookAndFeel;
        lookAndFeel.makeDefault();

        // Goes first because later groups append to the index it writes.
        ControlSnapshots snapshots (folder);
        snapshots.renderAll();
        failures = snapshots.output.failed;

        PanelSnapshots panels (folder);
        panels.renderAll();
        failures += panels.output.failed;

        DialogSnapshots dialogs (folder);
        dialogs.renderAll();
        failures += dialogs.output.failed;

        BankSnapshots bankPages (folder);
        bankPages.renderAll();
        failures += bankPages.output.failed;

        KeyboardSnapshots keyboards (folder);
        keyboards.renderAll();
        failures += keyboards.output.failed;

        EditorSnapshots editors (folder);
        editors.renderAll();
        failures += editors.output.failed;

        std::cout << snapshots.output.written + panels.output.written + dialogs.output.written + bankPages.output.written
                         + keyboards.output.written + editors.output.written
                  << " snapshots in " << folder.getFullPathName() << "\n";
    }

    if (failures > 0)
        std::cerr << failures << " snapshots failed\n";

    return failures == 0 ? 0 : 1;
}

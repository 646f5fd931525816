// What the shared files cost the message thread: the look for changes that the autosave timer
// makes once a second per instance (nothing changed, nothing written), and a write of one
// changed program onto the newest user-bank file (read, merge, temporary file, rename).

#include <benchmark/benchmark.h>

#include "core/controller/MidiCntrState.h"
#include "tests/support/common/TestHome.h"


namespace
{
void BM_AutosaveLookWithNothingChanged (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    useTemporaryHome();
    MidiCntrState controller;
    controller.bankSet.writeFile();
    juce::uint32 now = 0;

    for (auto _ : state)
    {
        now += 1000;
        benchmark::DoNotOptimize (controller.bankSet.fileStore.writeWhenSettled (controller.bankSet.fileImage(), now));
        benchmark::DoNotOptimize (controller.controllerSettings.store.writeWhenSettled (controller.controllerSettings.settings, now));
    }
}

void BM_WriteOneChangedProgram (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    useTemporaryHome();
    MidiCntrState controller;
    controller.bankSet.writeFile();
    auto record = controller.bankSet.bankList[2]->getProgramData (17);
    int round = 0;

    for (auto _ : state)
    {
        record.set (0, (juce::uint8) (++round & 0x7F));
        controller.bankSet.bankList[2]->setProgramData (17, record);

        if (! controller.bankSet.writeFile())
            state.SkipWithError ("the write failed");
    }
}
}

BENCHMARK (BM_AutosaveLookWithNothingChanged)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WriteOneChangedProgram)->Unit (benchmark::kMillisecond);

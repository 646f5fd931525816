// Host parameters of the built plug-in as a host sees them: names, value texts, and the automation
// and gestures that a knob turned on the synthesizer produces.

#include <gtest/gtest.h>

#include "tests/support/common/MessagePump.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/plugin/InProcessProcessor.h"
#include "tests/support/plugin/HostedSynthRig.h"
#include "tools/vsthost/VstHost.h"

namespace
{
std::vector<ParameterEdit> editsOf (const VstHost& host, int index)
{
    std::vector<ParameterEdit> edits;

    for (const auto& edit : host.parameterEdits())
        if (edit.index == index)
            edits.push_back (edit);

    return edits;
}
}

TEST (PluginHostParameterTest, NamesAndValueTextsComeFromTheParameterTables)
{
    useTemporaryHome();
    VstHost host;
    ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
    host.open();

    struct Name { int index; const char* name; };
    const Name names[] = { { 0, "OSC1 FREQ" }, { 20, "Flt Freq" }, { 97, "PushIt Sw Velocity" }, { 99, "" },
                           { 101, "BPM Tempo" }, { 110, "Seq 4 Dest" }, { 111, "" }, { 120, "Seq 1 Step 1" },
                           { 151, "Seq 2 Step 16" }, { 183, "Seq 4 Step 16" }, { 184, "" } };

    for (const auto& n : names)
        EXPECT_EQ (host.parameterName (n.index), n.name) << "parameter " << n.index;

    // Before any editor was built, the synthesizer's parameters show plain numbers; the
    // sequencer steps always do.
    struct Text { int index; float value; const char* text; };
    const Text texts[] = { { 0, 1.0f, "120" }, { 20, 100.0f / 164.0f, "100" }, { 101, 0.5f, "125" },
                           { 136, 0.5f, "63" }, { 120, 1.0f, "127" } };

    for (const auto& t : texts)
    {
        host.setParameter (t.index, t.value);
        EXPECT_EQ (host.parameterDisplay (t.index), t.text) << "parameter " << t.index;
    }

    host.close();
}

TEST (PluginHostParameterTest, TheHostSeesEveryParameterAsTheProcessorAnswersItByItsOwnNames)
{
    useTemporaryHome();
    VstHost host;
    ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
    host.open();
    InProcessProcessor processor;

    ASSERT_EQ (host.numParams(), 185);
    ASSERT_EQ (processor.getNumParameters(), host.numParams());

    // The same values on both.
    for (int i = 0; i < 185; ++i)
    {
        const float value = (float) ((i * 37) % 101) / 100.0f;
        host.setParameter (i, value);
        processor.setParameter (i, value);
    }

    const auto seenAlike = [&] (const char* when)
    {
        for (int i = 0; i < 185; ++i)
        {
            EXPECT_EQ (host.parameterName (i), processor.getParameterName (i).substr (0, 32)) << when << " " << i;
            EXPECT_EQ (host.parameterDisplay (i), processor.getParameterText (i).substr (0, 24)) << when << " " << i;
            EXPECT_EQ (host.getParameter (i), processor.getParameter (i)) << when << " " << i;
        }
    };

    seenAlike ("set");

    // A byte above the slot's maximum, brought in by a program chunk: a 1 from the host keeps it.
    processor.setEditBufferByte (136, 127);
    host.setChunk (1, processor.programChunk());
    host.setParameter (136, 1.0f);
    processor.setParameter (136, 1.0f);
    seenAlike ("a byte above the maximum");
    EXPECT_EQ (processor.editBufferByte (136), 127);

    host.close();
}

TEST (PluginHostParameterTest, AKnobOnTheSynthesizerIsAutomationBetweenBeginAndEndEdit)
{
    HostedSynthRig rig;
    ASSERT_TRUE (rig.ready);
    auto& synth = rig.synth;

    VstHost host;
    ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
    host.open();

    synth.turnKnob (136, 63);   // a sequencer step: maximum 126
    synth.turnKnob (136, 126);

    ASSERT_TRUE (waitUntil ([&] {
        const auto edits = editsOf (host, 136);
        return ! edits.empty() && edits.back().kind == ParameterEditKind::endEdit;
    })) << "the gesture never ended";

    const auto edits = editsOf (host, 136);
    ASSERT_EQ (edits.size(), 4u);
    EXPECT_EQ (edits[0].kind, ParameterEditKind::beginEdit);
    EXPECT_EQ (edits[1].kind, ParameterEditKind::automate);
    EXPECT_FLOAT_EQ (edits[1].value, 0.5f);
    EXPECT_EQ (edits[2].kind, ParameterEditKind::automate);
    EXPECT_FLOAT_EQ (edits[2].value, 1.0f);
    EXPECT_EQ (edits[3].kind, ParameterEditKind::endEdit);

    // The host's answer stored the value; it went back to the synthesizer once, as one NRPN form.
    EXPECT_FLOAT_EQ (host.getParameter (136), 1.0f);
    EXPECT_TRUE (waitUntil ([&] { return synth.editBuffer()[136] == 126; }));
    host.close();
}

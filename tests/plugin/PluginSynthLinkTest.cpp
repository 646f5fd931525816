#include <gtest/gtest.h>

#include "tests/support/common/MessagePump.h"
#include "tests/support/plugin/HostedSynthRig.h"
#include "tools/vsthost/VstHost.h"

namespace
{
bool hasEdit (const VstHost& host, ParameterEditKind kind, int index)
{
    for (const auto& edit : const_cast<VstHost&> (host).parameterEdits())
        if (edit.kind == kind && edit.index == index)
            return true;

    return false;
}
}

// The real plug-in binary in the VST host, its MIDI devices handed in through the exported
// device table and played by the simulated synthesizer.
TEST (PluginSynthLinkTest, TheBinaryTalksToTheSynthesizerThroughDevicesHandedIn)
{
    HostedSynthRig rig;
    ASSERT_TRUE (rig.ready);
    auto& synth = rig.synth;
    auto& devices = rig.devices;

    {
        VstHost host;
        ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
        host.open();

        EXPECT_EQ (1, devices->openOutputCount (0));
        EXPECT_EQ (1, devices->startedInputCount (0));

        // Host automation reaches the synthesizer as an NRPN form.
        host.setParameter (20, 100.0f / 164.0f);
        EXPECT_TRUE (waitUntil ([&] { return synth.editBuffer()[20] == 100; }));
        EXPECT_EQ ((std::vector<std::pair<int, int>> { { 99, 0 }, { 98, 15 }, { 6, 0 }, { 38, 100 } }), synth.receivedControllers());

        // A knob on the synthesizer becomes a gesture and automation in the host.
        synth.turnKnob (21, 50);
        EXPECT_TRUE (waitUntil ([&] { return hasEdit (host, ParameterEditKind::beginEdit, 21)
                                           && hasEdit (host, ParameterEditKind::automate, 21); }));

        // A program dump becomes the edit buffer the host sees.
        std::vector<juce::uint8> record (256, 64);
        synth.sendShort (SimulatedMophoX4::programDump (1, 5, record));
        EXPECT_TRUE (waitUntil ([&] { return std::abs (host.getParameter (3) - 64.0f / 127.0f) < 1.0e-6f; }));

        host.close();
    }

    EXPECT_EQ (0, devices->openOutputCount (0));
    EXPECT_EQ (0, devices->openInputCount (0));
}

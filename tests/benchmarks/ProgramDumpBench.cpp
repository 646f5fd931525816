// What one program of a bank receive costs the message thread: a received 300-byte program dump
// is decoded and stored, and the request for the next program goes out. Printed beside the time
// the dump itself takes on a MIDI cable (300 bytes of 10 bits at 31,250 baud = 96 ms), which
// the handling must stay far below so that a bank receive runs at the cable's speed.

#include <benchmark/benchmark.h>

#include "core/controller/MidiCntrState.h"
#include "core/model/DSI_Program.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "core/protocol/SysExFrame.h"
#include "tests/support/common/TestHome.h"
#include "tests/support/core/ports/SilentMidiOutputs.h"

#include <chrono>

namespace
{
constexpr double dumpWireMs = 300.0 * 10.0 / 31250.0 * 1000.0;

juce::Array<juce::uint8> programDump (int bank, int program)
{
    juce::Array<juce::uint8> record;

    for (int i = 0; i < DSI_Program::recordSize; ++i)
        record.add ((juce::uint8) ((i * 7 + program * 13) & 0xFF));

    return SysExFrame::programDumpOf (bank, program, record);
}

void BM_ReceivedProgramDumpAndNextRequest (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    useTemporaryHome();
    auto output = SilentMidiOutputs::install();

    {
        MidiCntrState controller;
        controller.ports.midiOut->openPort (1);
        controller.link.transferShown = true;
        controller.link.bulkReceive = true;
        controller.link.transferKind = 0;

        juce::Array<juce::Array<juce::uint8>> dumps;

        for (int p = 0; p < 127; ++p)
            dumps.add (programDump (1, p));

        const auto requestsBefore = output->messagesSent();
        double seconds = 0.0;
        int next = 0;

        for (auto _ : state)
        {
            const auto t0 = std::chrono::steady_clock::now();
            controller.handleSysEx (dumps.getReference (next));
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            next = (next + 1) % dumps.size();
        }

        const double handlingMs = seconds / (double) state.iterations() * 1000.0;
        state.counters["handling_ms"] = handlingMs;
        state.counters["dump_wire_ms"] = dumpWireMs;
        state.counters["wire_over_handling"] = handlingMs > 0.0 ? dumpWireMs / handlingMs : 0.0;
        state.counters["requests_sent"] = (double) (output->messagesSent() - requestsBefore);
    }

    SilentMidiOutputs::uninstall();
}
}

BENCHMARK (BM_ReceivedProgramDumpAndNextRequest)->Unit (benchmark::kMicrosecond);

/*
 * Brings a processor into a recognisable edited state, captures its two state chunks with a
 * program number, and feeds them back in a chosen order. The chunks are copies, so a saved project
 * can be restored into a different processor.
 */
#include "ProcessorProject.h"

#include "core/plugin/QuorixAudioProcessor.h"

void ProcessorProject::editWithoutStoring (QuorixAudioProcessor& processor, int program)
{
    processor.changeProgramName (program, "Saved Sound");

    // Gives (i * 37 + 11) % 97 + 1 hundredths: 0.12, 0.49, 0.86, 0.26 for the first four. Values
    // stay within 0.01 to 0.97, and neighbours always differ.
    for (int i = 0; i < QuorixAudioProcessor::numHostParameters; ++i)
        processor.getParameters()[i]->setValue ((float) ((i * 37 + 11) % 97 + 1) / 100.0f);
}

ProcessorProject ProcessorProject::save (QuorixAudioProcessor& processor, int program)
{
    ProcessorProject project;
    project.program = program;
    processor.getStateInformation (project.bankChunk);
    processor.getCurrentProgramStateInformation (project.programChunk);
    return project;
}

void ProcessorProject::restoreInto (QuorixAudioProcessor& processor, HostProject::Order order) const
{
    const auto bank = [&] { processor.setStateInformation (bankChunk.getData(), (int) bankChunk.getSize()); };

    switch (order)
    {
        case HostProject::Order::programThenBankChunk: processor.setCurrentProgram (program); bank(); break;
        case HostProject::Order::bankChunkThenProgram: bank(); processor.setCurrentProgram (program); break;
        case HostProject::Order::bankChunkOnly:        bank(); break;
        // The program number is not handed over in this order.
        case HostProject::Order::programChunkOnly:
            processor.setCurrentProgramStateInformation (programChunk.getData(), (int) programChunk.getSize());
            break;
    }
}

/*
 * Plays the host's part in saving and reopening a project. Edits are made on a chosen program, the
 * state is captured as chunks, program number and parameter values, and restoreInto() hands the
 * chunks and number back in one of several orders. The values and the program name are not handed
 * back; they are there to compare with afterwards.
 */
#include "HostProject.h"

#include "OpenPlugin.h"
#include "tools/vsthost/VstHost.h"

const std::vector<HostProject::OrderCase>& HostProject::orderCases()
{
    static const std::vector<OrderCase> cases {
        { Order::programThenBankChunk, 5 },
        { Order::bankChunkThenProgram, 5 },
        { Order::bankChunkOnly, 0 },
        { Order::programChunkOnly, 5 },
    };

    return cases;
}

const char* HostProject::describe (Order order)
{
    switch (order)
    {
        case Order::programThenBankChunk: return "program select, then bank chunk";
        case Order::bankChunkThenProgram: return "bank chunk, then program select";
        case Order::bankChunkOnly:        return "bank chunk only";
        case Order::programChunkOnly:     return "program chunk only";
    }

    return "";
}

void HostProject::editWithoutStoring (VstHost& host, int program, int seed, const std::string& name)
{
    host.setProgram (program);
    host.renameProgram (name);   // renaming stores the name and reloads: the edits come after it

    // Values run from 0.01 to 0.97, never reaching either end of the range. With seed 1, parameter
    // 3 gets (111 + 11) % 97 + 1 = 26, so 0.26; neighbouring parameters differ, and another seed
    // shifts the whole pattern.
    for (int i = 0; i < host.numParams(); ++i)
        host.setParameter (i, (float) ((i * 37 + seed * 11) % 97 + 1) / 100.0f);
}

HostProject HostProject::saveInItsOwnHost (int program, int seed, const std::string& name)
{
    auto host = openPlugin();

    // The empty project has no chunks and no values, which is how a caller can tell it from a
    // saved one.
    if (host == nullptr)
        return {};

    editWithoutStoring (*host, program, seed, name);
    auto project = save (*host);
    host->unload();
    return project;
}

HostProject HostProject::save (VstHost& host)
{
    HostProject project;
    // Read before the chunks are asked for, since taking them stores the edits and could change
    // what the host reads.
    project.values = parameterValues (host);
    project.program = host.getProgram();
    project.bankChunk = host.getChunk (0);
    project.programChunk = host.getChunk (1);
    // Saving stored the edits into the current program, the name's first character among them.
    project.programName = host.programName();
    return project;
}

void HostProject::restoreInto (VstHost& host, Order order) const
{
    // The same two calls in a different sequence are different cases, so their order within each
    // branch must stay. The program number is used only in the first two.
    switch (order)
    {
        case Order::programThenBankChunk:
            host.setProgram (program);
            host.setChunk (0, bankChunk);
            break;
        case Order::bankChunkThenProgram:
            host.setChunk (0, bankChunk);
            host.setProgram (program);
            break;
        case Order::bankChunkOnly:
            host.setChunk (0, bankChunk);
            break;
        case Order::programChunkOnly:
            host.setChunk (1, programChunk);
            break;
    }
}

std::vector<float> HostProject::parameterValues (VstHost& host)
{
    std::vector<float> result;

    // The position in the list is the parameter's number, so two lists can be compared entry by
    // entry.
    for (int i = 0; i < host.numParams(); ++i)
        result.push_back (host.getParameter (i));

    return result;
}

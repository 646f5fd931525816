#pragma once

#include <string>
#include <vector>

class VstHost;

/** What a host keeps of the plug-in in its project, made and handed back through the VST host
    in the orders real hosts use when a project is saved and opened again. */
class HostProject
{
public:
    enum class Order
    {
        programThenBankChunk,   // hosts that save the bank chunk and the program number
        bankChunkThenProgram,
        bankChunkOnly,
        programChunkOnly
    };

    /** An order and the program a project in it is saved on. */
    struct OrderCase
    {
        Order order;
        int savedProgram;
    };

    /** Every order once. A host that hands back only the bank chunk keeps no program number; its
        projects live on program 0, where a fresh instance starts. */
    static const std::vector<OrderCase>& orderCases();

    static const char* describe (Order order);

    /** Selects `program`, gives it a name, then moves every parameter to a pattern of `seed`:
        edits that no host program holds (parameter 184, the name's first character, too). */
    static void editWithoutStoring (VstHost& host, int program, int seed, const std::string& name);

    /** Saves as hosts do: the bank chunk, the program chunk and the program number, and keeps
        what the host read of every parameter at that moment. */
    static HostProject save (VstHost& host);

    /** Edits `program` without storing it (editWithoutStoring) in an instance of its own, saves
        and unloads it; empty, with a failure added, when the plug-in does not load. */
    static HostProject saveInItsOwnHost (int program, int seed, const std::string& name);

    /** Hands the project back in `order`. */
    void restoreInto (VstHost& host, Order order) const;

    static std::vector<float> parameterValues (VstHost& host);

    int program = 0;
    std::string programName;
    std::vector<unsigned char> bankChunk;
    std::vector<unsigned char> programChunk;
    std::vector<float> values;
};

// A host process of its own for the tests of what separate host processes share: one instance
// of the real plug-in binary with a simulated synthesizer, driven by lines on standard input
// (tests/support/plugin/DriverProtocol.h).
//
//   quorix_plugin_driver <plug-in path>

#include "tests/support/core/ports/VirtualMidiDeviceTable.h"
#include "tests/support/core/ports/VirtualMidiDevices.h"
#include "tests/support/plugin/DriverProtocol.h"
#include "tools/vsthost/VstHost.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

namespace
{
// Polls every 5 ms, since the dump takes effect some time after it is sent. The 15 second limit is
// on the steady clock, so a change of system time can't shorten or stretch it.
bool waitFor (VstHost& host, int parameter, float value)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (15);

    while (std::chrono::steady_clock::now() < giveUp)
    {
        if (std::abs (host.getParameter (parameter) - value) < 1.0e-6f)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return false;
}

// Answers `stored` only once the plug-in shows the new program, not merely when the dump was sent.
// A missing host or an unreadable number fails before anything goes out.
const char* store (VstHost* host, SimulatedMophoX4& synth, std::istringstream& words)
{
    int bank = 0, program = 0, seed = 0;

    if (host == nullptr || ! (words >> bank >> program >> seed))
        return DriverProtocol::failed;

    const auto record = DriverProtocol::recordFor (seed);
    synth.sendShort (SimulatedMophoX4::programDump (bank, program, record));
    // Parameter 3 stands in for the whole record: a byte of 64 there is awaited as 64 / 127, about
    // 0.5039.
    return waitFor (*host, 3, (float) record[3] / 127.0f) ? DriverProtocol::stored : DriverProtocol::failed;
}
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: quorix_plugin_driver <plug-in path>\n";
        return 2;
    }

    const std::string pluginPath = argv[1];
    auto devices = std::make_shared<VirtualMidiDevices>();
    devices->addInput ("synth out 1");
    devices->addOutput ("synth in 1");
    SimulatedMophoX4 synth;
    synth.connect (*devices, 0, 0);
    VirtualMidiDeviceTable table (devices);

    // Done before the first `open`, which loads the binary from this same path.
    if (! table.installInto (pluginPath))
        return 1;

    // Declared after the devices, synthesizer and table, so if input ends without a `close` the
    // host is destroyed before them.
    std::unique_ptr<VstHost> host;
    std::string line;

    while (std::getline (std::cin, line))
    {
        std::istringstream words (line);
        std::string command;
        words >> command;
        // Stays the answer for an unknown command, a second `open`, or a `close` with nothing
        // open.
        const char* answer = DriverProtocol::failed;

        if (command == "open" && host == nullptr)
        {
            host = std::make_unique<VstHost>();

            if (host->load (pluginPath))
            {
                host->open();
                answer = DriverProtocol::opened;
            }
            else
            {
                // Back to null, or the next `open` would be refused.
                host.reset();
            }
        }
        else if (command == "store")
        {
            answer = store (host.get(), synth, words);
        }
        else if (command == "close" && host != nullptr)
        {
            host->close();
            host.reset();
            answer = DriverProtocol::closed;
        }

        // One answer per line read; `endl` flushes it, so a process waiting on a pipe gets it at
        // once.
        std::cout << answer << std::endl;
    }

    return 0;
}

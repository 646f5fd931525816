// What a host pays to create and destroy one instance of the plug-in.

#include <benchmark/benchmark.h>

#include "VstHost.h"

#include <cstdlib>
#include <string>

namespace
{
// The plug-in reads and writes its files under HOME; keep them out of the real home.
void useScratchHome()
{
    static const bool done = [] {
        char pattern[] = "/tmp/quorix-bench-home-XXXXXX";
        const char* folder = mkdtemp (pattern);
        return folder != nullptr && setenv ("HOME", folder, 1) == 0;
    }();
    (void) done;
}

void BM_LoadOpenCloseUnload (benchmark::State& state)
{
    useScratchHome();

    for (auto _ : state)
    {
        VstHost host;

        if (! host.load (QUORIX_PLUGIN_PATH))
        {
            state.SkipWithError (("cannot load the plug-in: " + host.lastError()).c_str());
            break;
        }

        host.open();
        host.unload();
    }
}
BENCHMARK (BM_LoadOpenCloseUnload)->Unit (benchmark::kMillisecond);
} // namespace

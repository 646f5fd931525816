/*
 * Loads the plug-in, then opens it, so a host returned here is ready for use.
 */
#include "OpenPlugin.h"

#include "tools/vsthost/VstHost.h"

#include <gtest/gtest.h>

std::unique_ptr<VstHost> openPlugin()
{
    auto host = std::make_unique<VstHost>();

    if (! host->load (QUORIX_PLUGIN_PATH))
    {
        ADD_FAILURE() << host->lastError();
        return nullptr;
    }

    host->open();
    return host;
}

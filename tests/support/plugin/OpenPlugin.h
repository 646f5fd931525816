#pragma once

#include <memory>

class VstHost;

/** The built plug-in loaded in a test host of its own and opened; null, with a failure added
    that says why, when it does not load. */
std::unique_ptr<VstHost> openPlugin();

#pragma once

#include "tests/support/xserver/ServerInput.h"

#include <gtest/gtest.h>

#include <memory>

/** A test of the built plug-in's windows on an X server of the test's own, with Xlib ready for a
    host's windows and input entered at the server as the user makes it. SetUp skips the test
    where no such server can be started. Test thread only. */
class PrivateDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override;

    std::unique_ptr<ServerInput> input;
};

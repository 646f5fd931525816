/*
 * Skips the test when no private server starts; once one runs, a missing display or input
 * extension is a failure instead.
 */
#include "PrivateDesktopTest.h"

#include "HostedEditorWindow.h"
#include "tests/support/xserver/PrivateXServer.h"

void PrivateDesktopTest::SetUp()
{
    const char* whyNot = nullptr;

    if (! PrivateXServer::start (whyNot))
        GTEST_SKIP() << whyNot;

    ASSERT_TRUE (HostedEditorWindow::prepareDisplay());
    input = std::make_unique<ServerInput>();
    ASSERT_TRUE (input->isAvailable()) << "the X server has no XTEST extension";
}

// A saved project opened again while the plug-in's editor is open: the editor of the fresh
// instance shows the saved sound in every order a host hands the state back. What the editor
// shows is read from the X server: after the restore it must look exactly as an editor opened
// afresh on the restored state, and no longer as it did before.

#include <gtest/gtest.h>

#include "tests/support/plugin/HostProject.h"
#include "tests/support/plugin/HostedEditorWindow.h"
#include "tests/support/xserver/EditorScreen.h"
#include "tools/vsthost/VstHost.h"

#if defined(__linux__)

namespace
{
using Order = HostProject::Order;

using OrderCase = HostProject::OrderCase;

class PluginProjectRestoreEditorTest : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P (PluginProjectRestoreEditorTest, TheOpenEditorShowsTheRestoredSound)
{
    if (! HostedEditorWindow::displayNamed())
        GTEST_SKIP() << "no X display; run under xvfb-run";

    const auto& c = GetParam();
    ASSERT_TRUE (HostedEditorWindow::prepareDisplay());

    const auto project = HostProject::saveInItsOwnHost (c.savedProgram, 5, "Shown Sound");
    ASSERT_EQ (project.values.size(), 185u);

    HostedEditorWindow hosted;
    ASSERT_TRUE (hosted.open ("project restore test"));
    auto& host = *hosted.host;
    auto& window = hosted.window;
    const auto size = hosted.size;
    EditorScreen::keepContentsWhenCovered (window.windowId());
    ASSERT_TRUE (host.openEditor (window.nativeHandle()));

    // The first opening shows the about page for two seconds; settled means it has gone.
    const auto before = EditorScreen::settledPanels (host, window, size.width, size.height);
    ASSERT_TRUE (before.isValid()) << "the editor never showed clearly";

    project.restoreInto (host, c.order);
    EXPECT_EQ (HostProject::parameterValues (host), project.values);

    juce::Image after;

    for (int attempt = 0; attempt < 20 && ! (after.isValid() && ! EditorScreen::samePixels (after, before)); ++attempt)
        after = EditorScreen::settledPanels (host, window, size.width, size.height);

    ASSERT_TRUE (after.isValid()) << "the editor never showed clearly after the restore";
    EXPECT_FALSE (EditorScreen::samePixels (after, before)) << "the open editor did not follow the restore";

    // An editor opened now is built from the restored state; the one that was open must have
    // shown the same.
    host.closeEditor();
    EditorScreen::idle (host, window, 3);
    ASSERT_TRUE (host.openEditor (window.nativeHandle()));
    const auto reopened = EditorScreen::settledPanels (host, window, size.width, size.height);
    ASSERT_TRUE (reopened.isValid()) << "the reopened editor never showed clearly";
    EXPECT_TRUE (EditorScreen::samePixels (after, reopened)) << "the open editor showed something else";

    host.closeEditor();
    EditorScreen::idle (host, window, 3);
    host.unload();
}

INSTANTIATE_TEST_SUITE_P (HostOrders, PluginProjectRestoreEditorTest,
                          ::testing::ValuesIn (HostProject::orderCases()),
                          [] (const ::testing::TestParamInfo<OrderCase>& test) {
                              switch (test.param.order)
                              {
                                  case Order::programThenBankChunk: return std::string ("ProgramThenBankChunk");
                                  case Order::bankChunkThenProgram: return std::string ("BankChunkThenProgram");
                                  case Order::bankChunkOnly:        return std::string ("BankChunkOnly");
                                  case Order::programChunkOnly:     return std::string ("ProgramChunkOnly");
                              }
                              return std::string ("Unknown");
                          });
} // namespace
#endif

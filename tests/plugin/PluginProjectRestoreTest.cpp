// A project saved with edits that no host program holds, opened again as real hosts open it: a
// fresh host and a fresh plug-in instance, the state handed back in the host's order.

#include <gtest/gtest.h>

#include "tests/support/common/TestHome.h"
#include "tests/support/plugin/HostProject.h"
#include "tests/support/plugin/OpenPlugin.h"
#include "tools/vsthost/VstHost.h"

#include <array>
#include <memory>

namespace
{
using Order = HostProject::Order;

int countDifferent (const std::vector<float>& a, const std::vector<float>& b)
{
    int different = 0;

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        different += a[i] != b[i] ? 1 : 0;

    return different;
}

std::vector<float> freshValues()
{
    auto host = openPlugin();
    return host != nullptr ? HostProject::parameterValues (*host) : std::vector<float>();
}
}

TEST (PluginProjectRestoreTest, EveryHostOrderBringsBackTheSoundOfTheSavedProject)
{
    useTemporaryHome();
    const auto untouched = freshValues();
    ASSERT_EQ (untouched.size(), 185u);

    for (const auto& c : HostProject::orderCases())
    {
        SCOPED_TRACE (HostProject::describe (c.order));
        const auto project = HostProject::saveInItsOwnHost (c.savedProgram, 3, "Saved Sound");
        ASSERT_EQ (project.values.size(), 185u);
        ASSERT_EQ (project.program, c.savedProgram);
        ASSERT_GT (countDifferent (project.values, untouched), 150) << "the edits did not take";

        auto host = openPlugin();
        ASSERT_NE (host, nullptr);
        project.restoreInto (*host, c.order);

        EXPECT_EQ (HostProject::parameterValues (*host), project.values);
        EXPECT_EQ (host->programName(), project.programName);

        if (c.order != Order::programChunkOnly)
        {
            // Saved again unchanged, the project is what it was.
            EXPECT_EQ (host->getProgram(), c.savedProgram);
            EXPECT_EQ (host->getChunk (0), project.bankChunk);
        }

        host->unload();
    }
}

TEST (PluginProjectRestoreTest, TheBankChunkHoldsTheEditsOfTheCurrentProgramOnly)
{
    useTemporaryHome();
    auto host = openPlugin();
    ASSERT_NE (host, nullptr);
    const auto before = host->getChunk (0);

    HostProject::editWithoutStoring (*host, 5, 3, "Saved Sound");
    const auto project = HostProject::save (*host);

    constexpr size_t header = 25, record = 256;
    ASSERT_EQ (project.bankChunk.size(), before.size());

    for (size_t p = 0; p < 128; ++p)
    {
        const auto first = (std::ptrdiff_t) (header + p * record);
        const bool same = std::equal (before.begin() + first, before.begin() + first + (std::ptrdiff_t) record,
                                      project.bankChunk.begin() + first);
        EXPECT_EQ (same, p != 5) << "program " << p;
    }

    // The program chunk is the same record.
    ASSERT_EQ (project.programChunk.size(), 29 + record);
    EXPECT_TRUE (std::equal (project.programChunk.begin() + 29, project.programChunk.end(),
                             project.bankChunk.begin() + (std::ptrdiff_t) (header + 5 * record)));
}

// The host saves (or keeps an undo step) while the current program holds an edit that was never
// stored: selecting the program again brings back its stored sound, and the saved chunk still
// brings the edit back in a new instance, whatever the host's order.
TEST (PluginProjectRestoreTest, SavingStoresNoEditYetTheProjectKeepsIt)
{
    useTemporaryHome();

    for (const auto& c : HostProject::orderCases())
    {
        if (c.order == Order::programChunkOnly)
            continue;   // taking the program chunk stores the edit, as it always has

        SCOPED_TRACE (HostProject::describe (c.order));
        auto host = openPlugin();
        ASSERT_NE (host, nullptr);
        host->setProgram (c.savedProgram);
        host->renameProgram ("Stored Sound");
        const auto stored = HostProject::parameterValues (*host);

        HostProject::editWithoutStoring (*host, c.savedProgram, 4, "Stored Sound");
        HostProject project;
        project.program = c.savedProgram;
        project.values = HostProject::parameterValues (*host);
        ASSERT_GT (countDifferent (project.values, stored), 150) << "the edits did not take";

        for (int save = 0; save < 3; ++save)
            project.bankChunk = host->getChunk (0);

        host->setProgram ((c.savedProgram + 1) % 128);
        host->setProgram (c.savedProgram);
        EXPECT_EQ (HostProject::parameterValues (*host), stored);
        EXPECT_EQ (host->programName(), "Stored Sound    ");
        host->unload();

        auto reopened = openPlugin();
        ASSERT_NE (reopened, nullptr);
        project.restoreInto (*reopened, c.order);
        EXPECT_EQ (HostProject::parameterValues (*reopened), project.values);
        reopened->unload();
    }
}

// Several instances in one host, saved together and opened together, each handed back its own
// state in the order Ardour and Carla use, the calls of the instances interleaved.
TEST (PluginProjectRestoreTest, SeveralInstancesOpenedTogetherEachGetTheirOwnSound)
{
    useTemporaryHome();
    constexpr int count = 3;
    const std::array<int, count> programs { 3, 5, 9 };
    const std::array<std::string, count> names { "First Sound", "Second Sound", "Third Sound" };

    std::array<HostProject, count> projects;
    {
        std::array<std::unique_ptr<VstHost>, count> hosts;

        for (auto& host : hosts)
            ASSERT_NE (host = openPlugin(), nullptr);

        for (int i = 0; i < count; ++i)
            HostProject::editWithoutStoring (*hosts[(size_t) i], programs[(size_t) i], i + 1, names[(size_t) i]);

        for (int i = 0; i < count; ++i)
            projects[(size_t) i] = HostProject::save (*hosts[(size_t) i]);

        for (auto& host : hosts)
            host->unload();
    }

    ASSERT_GT (countDifferent (projects[0].values, projects[1].values), 150);
    ASSERT_GT (countDifferent (projects[1].values, projects[2].values), 150);

    std::array<std::unique_ptr<VstHost>, count> hosts;

    for (auto& host : hosts)
        ASSERT_NE (host = openPlugin(), nullptr);

    for (int i = 0; i < count; ++i)
        hosts[(size_t) i]->setProgram (projects[(size_t) i].program);

    for (int i = 0; i < count; ++i)
        hosts[(size_t) i]->setChunk (0, projects[(size_t) i].bankChunk);

    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE ("instance " + std::to_string (i));
        EXPECT_EQ (hosts[(size_t) i]->getProgram(), programs[(size_t) i]);
        EXPECT_EQ (hosts[(size_t) i]->programName(), projects[(size_t) i].programName);
        EXPECT_EQ (HostProject::parameterValues (*hosts[(size_t) i]), projects[(size_t) i].values);
        EXPECT_EQ (hosts[(size_t) i]->getChunk (0), projects[(size_t) i].bankChunk);
    }

    for (auto& host : hosts)
        host->unload();
}

// The host sees gestures paired per parameter, whatever the editor and the synthesizer send.

#include "core/host/GesturePairing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
/** Edges as sent ("b3" begins parameter 3, "e3" ends it) and those the host is to see. */
struct PairingRow
{
    const char* name;
    std::vector<std::string> sent;
    std::vector<std::string> seen;
};

std::ostream& operator<< (std::ostream& out, const PairingRow& row) { return out << row.name; }

class GesturePairings : public ::testing::TestWithParam<PairingRow> {};

TEST_P (GesturePairings, EveryBeginSeenHasOneEndAndNoEndComesWithoutABegin)
{
    // The size of 200 makes 0 to 199 the valid indices, so the rows with -1 and 200 sit just
    // outside at both ends and 199 is the last one taken.
    GesturePairing pairing (200);
    std::vector<std::string> seen;

    for (const auto& edge : GetParam().sent)
    {
        // stoi keeps the sign, so "b-1" really calls begin (-1).
        const int index = std::stoi (edge.substr (1));
        // The result says whether the host is to see this edge. Begins do not nest: for b4 b4 e4
        // e4 the calls give true, false, true, false, so the first end closes the gesture and the
        // second has nothing left to end.
        const bool passed = edge[0] == 'b' ? pairing.begin (index) : pairing.end (index);

        if (passed)
            seen.push_back (edge);
    }

    EXPECT_EQ (seen, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P (Table, GesturePairings, ::testing::Values (
    PairingRow { "a plain gesture", { "b4", "e4" }, { "b4", "e4" } },
    PairingRow { "an end without a begin", { "e4" }, {} },
    PairingRow { "a second begin", { "b4", "b4", "e4", "e4" }, { "b4", "e4" } },
    PairingRow { "two parameters interleaved", { "b4", "b9", "e4", "e9" }, { "b4", "b9", "e4", "e9" } },
    PairingRow { "one after the other", { "b4", "e4", "b4", "e4" }, { "b4", "e4", "b4", "e4" } },
    PairingRow { "outside the parameters", { "b-1", "b200", "e200", "e-1" }, {} },
    PairingRow { "the last parameter", { "b199", "e199" }, { "b199", "e199" } }));

TEST (GesturePairingTest, TellsWhichGesturesAreOpen)
{
    GesturePairing pairing (10);
    pairing.begin (3);

    EXPECT_TRUE (pairing.isOpen (3));
    EXPECT_FALSE (pairing.isOpen (4));
    // One past the last of ten parameters: the answer has to be a plain false.
    EXPECT_FALSE (pairing.isOpen (10));

    pairing.end (3);
    EXPECT_FALSE (pairing.isOpen (3));
}

TEST (GesturePairingTest, EndingAllLeavesTheNamedGesturesOpen)
{
    GesturePairing pairing (10);

    for (const int index : { 2, 5, 7 })
        pairing.begin (index);

    // The predicate picks what stays open. The result lists what was closed, so the caller knows
    // which ends are still to be sent.
    EXPECT_EQ (pairing.endAllBut ([] (int index) { return index == 5; }), (std::vector<int> { 2, 7 }));
    EXPECT_TRUE (pairing.isOpen (5));
    EXPECT_FALSE (pairing.isOpen (2) || pairing.isOpen (7));
    EXPECT_EQ (pairing.endAll(), (std::vector<int> { 5 }));
    EXPECT_TRUE (pairing.endAll().empty());
}
}

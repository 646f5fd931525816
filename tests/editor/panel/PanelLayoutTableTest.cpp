/*
 * Checks the panel's layout table as plain data, without building a panel. Rows must have unique
 * indices and fit the design width, lookup by index must give the matching row or null, and a few
 * controls must start hidden. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "editor/main/EditorScale.h"
#include "editor/panel/EditorPanel.h"
#include "editor/panel/PanelLayoutTable.h"

#include <set>

TEST (PanelLayoutTableTest, EachControlHasOneRowInsideTheDesignAndAKnownSection)
{
    std::set<int> seen;
    const int sectionCount = (int) PanelLayoutTable::sections().count;

    for (const auto& row : PanelLayoutTable::controls())
    {
        SCOPED_TRACE (row.label);
        EXPECT_TRUE (seen.insert (row.index).second) << "control " << row.index << " twice";
        EXPECT_TRUE (juce::isPositiveAndBelow (row.index, EditorPanel::controlCount));
        EXPECT_LE (row.minValue, row.maxValue);
        EXPECT_TRUE (row.section == PanelLayoutTable::noSection || juce::isPositiveAndBelow (row.section, sectionCount));

        // Rows without a section skip the position checks, so their coordinates may lie outside
        // the design.
        if (row.section != PanelLayoutTable::noSection)
        {
            EXPECT_GE (row.x, 0);
            EXPECT_LE (row.x + row.width, EditorScale::designWidth);
            // The label sits labelOffset above the control, so y must leave room for it.
            EXPECT_GE (row.y - PanelLayoutTable::labelOffset, 0);
        }
    }

    // Bytes not edited on the panel have no row, so control i stays parameter i.
    for (const int missing : { 99, 100, 111, 112, 113, 114 })
        EXPECT_EQ (seen.count (missing), 0u) << missing;
}

TEST (PanelLayoutTableTest, FindsRowsByIndexAndNothingElse)
{
    struct Row { int index; bool found; };
    // 99 is a gap below the valid 110, so a range check alone would wrongly accept it.
    const Row rows[] = { { 0, true }, { 40, true }, { 110, true }, { 99, false }, { -1, false }, { 115, false }, { 1000, false } };

    for (const auto& r : rows)
    {
        const auto* row = PanelLayoutTable::find (r.index);
        EXPECT_EQ (row != nullptr, r.found) << r.index;

        if (row != nullptr)
        {
            EXPECT_EQ (row->index, r.index);
        }
    }
}

TEST (PanelLayoutTableTest, PanSpreadAndSequencerDestinationsStartHidden)
{
    struct Row { int index; bool visible; };
    // 111 has no row yet must count as visible.
    const Row rows[] = { { 0, true }, { 39, true }, { 40, false }, { 41, true }, { 107, true },
                         { 108, false }, { 109, false }, { 110, false }, { 111, true } };

    for (const auto& r : rows)
        EXPECT_EQ (PanelLayoutTable::startsVisible (r.index), r.visible) << r.index;
}

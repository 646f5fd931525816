#pragma once

#include <cstddef>

/** The synthesizer panel's layout as data: where each control and each section box stands at
    the design size, and what each control edits. */
class PanelLayoutTable
{
public:
    /** One configured control: the arguments of its setup (y lies `labelOffset` pixels below
        its top edge) and the section of the panel it belongs to. */
    struct ControlRow
    {
        int index;
        const char* label;
        int x, y, width, height;
        int minValue, maxValue;
        int style;
        int displayCode;
        int section;
    };

    struct SectionRow
    {
        int x, y, width, height;
        const char* title;
    };

    /** A table's rows, for range-based loops. */
    template <typename Row>
    struct Rows
    {
        const Row* first;
        size_t count;

        const Row* begin() const { return first; }
        const Row* end() const { return first + count; }
    };

    static constexpr int noSection = -1;
    /** The vertical offset between setup's y and the control's top edge. */
    static constexpr int labelOffset = 16;

    static Rows<ControlRow> controls();
    static Rows<SectionRow> sections();
    /** The row of control `index`; nullptr for an index the table does not hold. */
    static const ControlRow* find (int index);
    /** Whether control `index` shows when the panel opens. */
    static bool startsVisible (int index);
};

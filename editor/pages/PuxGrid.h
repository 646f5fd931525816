#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

class MidiCntrState;

/** The scrolling program list of the bank page and the write page: one row per program, with
    its location, its name and its category, either the 128 programs of one bank (mode 0) or
    every program of the eight banks that has one category (mode 1).

    It reports through a change message: the owner compares the sender with its grid and reads
    `changeKind` (91 row pressed, 88 right press in the category column, 90 any other right
    press), `program` and `bank`. It never changes a program itself; `showBank` is its only call
    that selects anything on the synthesizer. Message thread only.

    The thumb always shows where the list is: scrolling the list by any road (wheel, thumb, a
    drag past the list's edge, or the owner bringing a row into view) moves both together. */
class PuxGrid : public juce::Component,
                public juce::ChangeListener,
                public juce::ChangeBroadcaster
{
public:
    enum Mode
    {
        bankMode = 0,
        categoryMode = 1
    };

    enum ChangeKind
    {
        rowPressed = 91,
        categoryColumnRightPressed = 88,
        otherRightPressed = 90
    };

    static constexpr int noScrollRequest = std::numeric_limits<int>::min();

    explicit PuxGrid (MidiCntrState& controller);
    ~PuxGrid() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    void setColumnWidths (const juce::Array<int>& widths);
    void setDefaultColours();

    /** The set-up both pages give their grid: location, name and category columns (50, 140,
        100 and an empty fourth) of which the right-press test walks the first two, rows of 26
        pixels in a font of 15, default colours and a 32-pixel scroll strip. */
    void setUpProgramList();

    /** Lists bank `value` (mode 0) or every program of category `value` (mode 1); clears the
        selection and shows the list from its top. */
    void fill (int newMode, int newValue);

    /** Selects the current program number of bank `bankNumber` on the synthesizer and lists
        that bank. */
    void showBank (int bankNumber);

    /** Brings `row` to the top as far as the list allows; a negative row changes nothing. */
    void setFirstVisibleRow (int row);
    void scrollTo (int position);

    juce::String rowLocationText (int row) const;

    /** The x at which the text of `column` (0 location, 1 name, 2 category) is cut off, so that
        no text runs into the next column's text or under the scroll strip. */
    int columnTextRight (int column) const;

    /** Rows of whole height that fit in the grid. */
    int visibleRows() const;

    void paint (juce::Graphics& g) override;
    void paintRows (juce::Graphics& g);
    void paintScrollBar (juce::Graphics& g);
    void resized() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    MidiCntrState& state;

    juce::Array<int> rowPrograms;
    juce::Array<int> rowBanks;
    int rowCount = 0;
    int mode = bankMode;
    int value = 0;
    int selectedRow = -1;
    int program = 0;
    int bank = 0;
    int changeKind = 0;

    juce::Array<int> columnWidths;
    int columnCount = 0;
    int rowHeight = 0;
    int fontHeight = 15;
    int stripWidth = 18;
    int thumbHeight = 31;

    int firstVisibleRow = 0;
    int scrollPosition = 0;
    int lastScrollRequest = noScrollRequest;
    float scrollRatio = 0.0f;
    bool listPressed = false;
    bool thumbDragging = false;
    int width = 0;
    int height = 0;

    juce::uint32 rowFillColour = 0;
    juce::uint32 selectedRowFillColour = 0;
    juce::uint32 locationColour = 0;
    juce::uint32 nameColour = 0;
    juce::uint32 categoryColour = 0;
    juce::uint32 selectedLocationColour = 0;
    juce::uint32 selectedNameColour = 0;
    juce::uint32 selectedCategoryColour = 0;

    juce::Image backgroundImage;
    juce::Image thumbImage;

private:
    bool isRow (int row) const { return row >= 0 && row < rowCount; }
    int lastFirstRow() const;
    int columnAt (int x) const;
    int thumbTrack() const;
    void pressRow (const juce::MouseEvent& event);
    void paintRow (juce::Graphics& g, int row, int y, int total);
    void paintCellText (juce::Graphics& g, const juce::String& text, int column, int x, int y);
    void paintBackground (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PuxGrid)
};

/*
 * Draws a scrolling list of programs and turns presses on it into change messages. fill() builds
 * two parallel lists, rowPrograms and rowBanks, through which painting and presses get from a row
 * number to a program in whichever bank holds it. firstVisibleRow decides which rows are drawn and
 * scrollPosition where the thumb stands; setFirstVisibleRow() sets them to the same value. A press
 * leaves bank, program and changeKind in the grid for the listener to read. setUpProgramList()
 * supplies the row height, without which painting and the mouse handlers return at once.
 */
#include "PuxGrid.h"

#include "core/controller/MidiCntrState.h"
#include "core/model/Bank_Program.h"
#include "core/model/DSI_Program.h"
#include "core/model/ParDes.h"
#include "editor/look/QuorixImages.h"

namespace
{
constexpr int categoryByte = DSI_Program::categoryOffset;
constexpr juce::uint32 rowLineColour = 0xff555555;
constexpr juce::uint32 trackFillColour = 0xff1f2224;
constexpr juce::uint32 trackOutlineColour = 0x55808040;
constexpr float backgroundOpacity = 0.25f;
constexpr float thumbOpacity = 0.9f;
constexpr int backgroundRightGap = 15;
constexpr int selectedFillOverhang = 3;
constexpr int locationTextX = 7;
constexpr int columnTextIndent = 6;
// Between a cut-off text and the next column's text.
constexpr int columnTextGap = 4;

// The captions of one row; name and category stay empty when the row's bank is missing.
struct RowText
{
    juce::String location;
    juce::String name;
    juce::String category;
};
}

PuxGrid::PuxGrid (MidiCntrState& controller)
    : state (controller),
      backgroundImage (QuorixImages::get ("grid_background.png")),
      thumbImage (QuorixImages::get ("grid_thumb.png"))
{
}

PuxGrid::~PuxGrid() = default;

//==============================================================================
void PuxGrid::setColumnWidths (const juce::Array<int>& widths)
{
    selectedRow = -1;
    firstVisibleRow = 0;
    scrollPosition = 0;
    lastScrollRequest = noScrollRequest;
    columnCount = widths.size();
    columnWidths = widths;
}

void PuxGrid::setDefaultColours()
{
    // Zero means no fill at all: paintRow() and paintScrollBar() then skip the rectangle.
    rowFillColour = 0;
    selectedRowFillColour = 0x22038fbe;
    locationColour = 0xff00bbbb;
    nameColour = 0xff80ffff;
    categoryColour = 0xffcccccc;
    selectedLocationColour = 0xff00cccc;
    selectedNameColour = 0xff80ffff;
    selectedCategoryColour = 0xffbbbbbb;
}

void PuxGrid::setUpProgramList()
{
    setColumnWidths ({ 50, 140, 100, 0 });
    rowCount = Bank_Program::programCount;
    rowHeight = 26;
    fontHeight = 15;
    // Must follow setColumnWidths(), which has just set the count to 4. With 2, columnAt()
    // searches only the location and name columns and answers 2, the category column, for a press
    // further right, such as x = 250.
    columnCount = 2;
    setDefaultColours();
    stripWidth = 32;
}

void PuxGrid::fill (int newMode, int newValue)
{
    selectedRow = -1;
    mode = newMode;
    value = newValue;
    firstVisibleRow = 0;
    scrollPosition = 0;
    // A request remembered from the list before would make the same thumb position do nothing
    // on the new one.
    lastScrollRequest = noScrollRequest;
    rowPrograms.clearQuick();
    rowBanks.clearQuick();

    if (mode == bankMode)
    {
        for (int p = 0; p < Bank_Program::programCount; ++p)
        {
            rowPrograms.add (p);
            rowBanks.add (value);
        }
    }
    else if (mode == categoryMode)
    {
        // Rows come out by bank and, within a bank, by program number. A category that no program
        // has leaves the list empty.
        for (int b = 0; b < state.bankSet.bankList.size(); ++b)
        {
            const auto data = state.bankSet.bankList[b]->getBankData();

            for (int p = 0; p < Bank_Program::programCount; ++p)
            {
                // The bank is one flat run of records, so program 3's category is at 3 *
                // recordSize + categoryByte.
                if (data[p * Bank_Program::recordSize + categoryByte] == value)
                {
                    rowPrograms.add (p);
                    rowBanks.add (b);
                }
            }
        }
    }

    rowCount = rowPrograms.size();
    repaint();
}

void PuxGrid::showBank (int bankNumber)
{
    mode = bankMode;
    value = bankNumber;
    // The program number is kept across banks: with midiProgram at 12, showing bank 4 selects
    // program 12 there. The fill() that follows leaves no row highlighted.
    state.selectProgram (bankNumber, state.link.midiProgram, true);
    fill (bankMode, bankNumber);
}

//==============================================================================
int PuxGrid::visibleRows() const
{
    // A row cut off at the bottom does not count: a height of 380 with rows of 26 gives 14.
    return rowHeight > 0 ? height / rowHeight : 0;
}

int PuxGrid::lastFirstRow() const
{
    // The first row when the list is scrolled to its end: 128 rows with 14 visible give 114. It is
    // negative for a list shorter than the grid, 5 - 14 = -9, so callers clamp it to 0.
    return rowCount - visibleRows();
}

void PuxGrid::setFirstVisibleRow (int row)
{
    // A negative row is ignored, so dragging above the top of the list leaves it where it is.
    if (row < 0)
        return;

    row = juce::jmin (row, rowCount - 1);
    row = juce::jmin (row, lastFirstRow());
    // This has to come last, since both limits above are negative for an empty list.
    row = juce::jmax (row, 0);
    firstVisibleRow = row;

    // The thumb is drawn from the scroll position: keep it where the list is, so that the next
    // wheel step or thumb drag continues from the rows on screen.
    scrollPosition = row;
}

void PuxGrid::scrollTo (int position)
{
    lastScrollRequest = position;
    scrollPosition = juce::jmax (juce::jmin (position, lastFirstRow()), 0);
    setFirstVisibleRow (scrollPosition);
    repaint();
}

juce::String PuxGrid::rowLocationText (int row) const
{
    return Bank_Program::locationText (rowBanks[row], rowPrograms[row]);
}

//==============================================================================
void PuxGrid::resized()
{
    width = getWidth();
    height = getHeight();
}

void PuxGrid::paintBackground (juce::Graphics& g)
{
    // drawImage() takes its opacity from the alpha of the current colour; the black itself is not
    // seen.
    g.setColour (juce::Colours::black.withAlpha (backgroundOpacity));
    g.drawImage (backgroundImage, 0, 0, width - stripWidth - backgroundRightGap, height,
                 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
}

void PuxGrid::paint (juce::Graphics& g)
{
    if (rowHeight <= 0)
        return;

    paintBackground (g);
    paintRows (g);
    paintScrollBar (g);
    // The image is laid over the rows a second time, and they show through it at its quarter
    // opacity.
    paintBackground (g);
}

void PuxGrid::paintRows (juce::Graphics& g)
{
    const int c0 = columnWidths[0];
    const int c1 = columnWidths[1];
    const int c2 = columnWidths[2];
    const int total = c0 + c1 + c2 + 4;

    // Never past the last row, even when the grid has grown since the list was scrolled.
    const int n = juce::jmin (visibleRows(), rowCount - firstVisibleRow);
    g.setFont (juce::Font ("Arial", (float) fontHeight, juce::Font::plain));

    for (int i = 0; i < n; ++i)
        paintRow (g, firstVisibleRow + i, i * rowHeight, total);
}

// Where a column's text is cut off. The name column ends at 50 + 140 + 6 - 4 = 192, four short of
// the category text at 196; the last column runs up to the scroll strip.
int PuxGrid::columnTextRight (int column) const
{
    if (column >= 2)
        return width - stripWidth;

    int right = 0;

    for (int j = 0; j <= column; ++j)
        right += columnWidths[j];

    return right + columnTextIndent - columnTextGap;
}

void PuxGrid::paintCellText (juce::Graphics& g, const juce::String& text, int column, int x, int y)
{
    // A name of sixteen wide letters is wider than its column.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (x, y, juce::jmax (0, columnTextRight (column) - x), rowHeight);
    // The y given here is the text's baseline, 19 below the top of the row at font height 15.
    g.drawSingleLineText (text, x, y + fontHeight + 4);
}

void PuxGrid::paintRow (juce::Graphics& g, int row, int y, int total)
{
    const int p = rowPrograms[row];
    const int b = rowBanks[row];
    auto* bankData = state.bankSet.bankList[b];

    RowText text;
    text.location = rowLocationText (row);

    if (bankData != nullptr)
    {
        text.name = bankData->getProgramName (p);
        text.category = ParDes::categoryName (bankData->getProgramData (p)[categoryByte]);
    }

    g.setColour (juce::Colour (rowLineColour));
    g.drawRect (0, y, total, 1, 1);

    const bool selected = row == selectedRow;
    juce::uint32 colours[3] = { locationColour, nameColour, categoryColour };

    if (selected)
    {
        g.setFont (juce::Font ("Arial", (float) fontHeight, juce::Font::bold));

        // The fill reaches three units into the next row, which is painted afterwards and so keeps
        // its line and text on top.
        if (selectedRowFillColour != 0)
        {
            g.setColour (juce::Colour (selectedRowFillColour));
            g.fillRect (0, y, total, rowHeight + selectedFillOverhang);
        }

        colours[0] = selectedLocationColour;
        colours[1] = selectedNameColour;
        colours[2] = selectedCategoryColour;
    }
    else if (rowFillColour != 0)
    {
        g.setColour (juce::Colour (rowFillColour));
        g.fillRect (0, y, total, rowHeight - 1);
    }

    const int c0 = columnWidths[0];
    const int c1 = columnWidths[1];

    g.setColour (juce::Colour (colours[0]));
    paintCellText (g, text.location, 0, locationTextX, y);
    g.setColour (juce::Colour (colours[1]));
    paintCellText (g, text.name, 1, c0 + columnTextIndent, y);
    g.setColour (juce::Colour (colours[2]));
    paintCellText (g, text.category, 2, c0 + c1 + columnTextIndent, y);

    // The other rows rely on the plain font set once in paintRows(), so the bold one must not
    // outlast this row.
    if (selected)
        g.setFont (juce::Font ("Arial", (float) fontHeight, juce::Font::plain));
}

int PuxGrid::thumbTrack() const
{
    return visibleRows() * rowHeight - thumbHeight;
}

void PuxGrid::paintScrollBar (juce::Graphics& g)
{
    const int v = visibleRows();
    const int x0 = width - stripWidth;
    const int stripHeight = v * rowHeight;
    const int travel = height - thumbHeight;

    // Rows scrolled per unit of thumb travel. With 114 rows to scroll over 285 units it is 0.4,
    // and scroll position 57 puts the thumb at 57 / 0.4, which is 142 after truncation.
    scrollRatio = travel != 0 ? (float) (rowCount - v) / (float) travel : 0.0f;

    if (rowFillColour != 0)
    {
        g.setColour (juce::Colour (rowFillColour));
        g.fillRect (x0, 0, stripWidth - 2, stripHeight);
    }

    // A list that fits the grid gets no track or thumb.
    if (rowCount * rowHeight <= stripHeight)
        return;

    const juce::Rectangle<float> track ((float) x0, 0.0f, (float) (stripWidth - 2), (float) stripHeight);
    g.setColour (juce::Colour (trackFillColour));
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (juce::Colour (trackOutlineColour));
    g.drawRoundedRectangle (track, 2.0f, 1.0f);

    // A grid too short for the thumb has no travel to show it on.
    if (scrollRatio <= 0.0f)
        return;

    g.setColour (juce::Colours::black.withAlpha (thumbOpacity));
    g.drawImage (thumbImage, x0 + stripWidth / 18, (int) ((float) scrollPosition / scrollRatio),
                 stripWidth - 2, thumbHeight + 2, 0, 0, thumbImage.getWidth(), thumbImage.getHeight());
}

//==============================================================================
int PuxGrid::columnAt (int x) const
{
    int start = 0;

    for (int j = 0; j < columnCount; ++j)
    {
        const int columnWidth = columnWidths[j];

        if (start < x && x < start + columnWidth)
            return j;

        start += columnWidth;
    }

    return columnCount;
}

void PuxGrid::pressRow (const juce::MouseEvent& event)
{
    listPressed = true;
    // A press below the last row counts as the last one: with 5 rows, y = 300 gives 11, cut to 4.
    // An empty list gives -1, the value for no selection.
    const int row = juce::jmin (juce::jmax (firstVisibleRow + event.y / rowHeight, 0), rowCount - 1);
    selectedRow = row;

    if (! isRow (row))
        return;

    // These are set before the message goes out, because the listener gets no arguments and reads
    // them from the grid.
    program = rowPrograms[row];
    bank = rowBanks[row];
    changeKind = rowPressed;
    sendChangeMessage();
    repaint();

    // Change messages are delivered later and merged, so a listener called after a right press
    // finds the kind set here, not rowPressed. BankComp then opens a menu and does not load the
    // program.
    if (event.mods.isRightButtonDown())
    {
        changeKind = columnAt (event.x) == 2 ? categoryColumnRightPressed : otherRightPressed;
        sendChangeMessage();
    }
}

void PuxGrid::mouseDown (const juce::MouseEvent& event)
{
    // Cleared on each press, so a drag that began in neither the list nor the strip does nothing.
    listPressed = false;
    thumbDragging = false;

    if (rowHeight <= 0)
        return;

    const int listRight = width - stripWidth;

    if (event.x > 0 && event.x < listRight)
        pressRow (event);
    else if (event.x > listRight)
        thumbDragging = true;
}

void PuxGrid::mouseDrag (const juce::MouseEvent& event)
{
    if (rowHeight <= 0)
        return;

    if (thumbDragging)
    {
        const int v = visibleRows();
        const int track = thumbTrack();

        // A grid no taller than the thumb has no track, and the division below needs one.
        if (track <= 0)
            return;

        scrollRatio = (float) (rowCount - v) / (float) track;
        // The pointer leads the thumb by its lower edge, so the thumb's height is taken off to get
        // its top.
        int t = juce::jmax (event.y - thumbHeight, 0);

        // One past the track, so that truncation still reaches the end: with 114 rows over 285
        // units, 286 * 0.4 = 114.4 gives 114. scrollTo() clamps anything beyond the last position.
        if (t > track)
            t = track + 1;

        scrollTo ((int) ((float) t * scrollRatio));
    }

    if (listPressed)
    {
        // Dragging past an edge moves the list one row per drag event and leaves the selected row
        // unchanged.
        if (event.y > height)
            setFirstVisibleRow (firstVisibleRow + 1);
        else if (event.y < 0)
            setFirstVisibleRow (firstVisibleRow - 1);

        repaint();
    }
}

void PuxGrid::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (rowHeight <= 0)
        return;

    // Only the wheel's direction counts: a large delta moves one row, just as a small one does,
    // and a purely sideways movement gives 0.
    const int step = wheel.deltaY > 0.0f ? -1 : (wheel.deltaY < 0.0f ? 1 : 0);

    if (event.y >= 0)
        scrollTo (scrollPosition + step);
}

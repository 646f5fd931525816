/*
 * Builds the synthesizer panel from the layout table and carries values both ways between its
 * controls and the controller. A control's report goes through `controlChanged` to `ControlRelay`,
 * which shows the value and relays it; an envelope graph's drag is turned into requests on its
 * four controls and so takes the same way. The same class also serves as the enlarged view of one
 * section: the first `showSection` converts the instance for good, after which `setScale` has no
 * effect. Controls are indexed by parameter number throughout, and graph numbers equal the numbers
 * of their sections.
 */
#include "EditorPanel.h"

#include "ControlRelay.h"
#include "PanelLayoutTable.h"
#include "core/controller/MidiCntrState.h"
#include "core/model/ParDes.h"
#include "editor/controls/GuardedMenu.h"
#include "editor/look/QuorixImages.h"

namespace
{
constexpr int sequencerSection = 6;
constexpr const char* sequencerTitle = "SEQUENCER";
constexpr int zoomGrowth = 5;
constexpr int zoomedBoxTop = 100;

// Each graph edits attack, decay, sustain and release, in that order, from its first parameter.
constexpr int envelopeFirstParameter[] = { 28, 36, 66 };
// Tops of the three graphs in design units, in the order of `envelopeFirstParameter`; both arrays
// are indexed by graph number.
constexpr int envelopeTop[] = { 170, 333, 496 };
constexpr int envelopeLeft = 362;
constexpr int envelopeWidth = 226;
constexpr int envelopeHeight = 82;
constexpr int zoomedEnvelopeLeft = 330;
constexpr int zoomedEnvelopeTop = 4;

// The first rectangle holds from construction until the first `setScale`, which places the button
// from the second one, 22 units further right.
const juce::Rectangle<int> sequencerButtonHome { 910, 20, 96, 24 };
const juce::Rectangle<int> sequencerButtonScaled { 932, 20, 96, 24 };
constexpr float sequencerButtonFontHeight = 12.0f;
const juce::Rectangle<int> programDisplayHome { 696, 90, 180, 43 };

constexpr juce::uint32 panelColour = 0xff525252;
constexpr juce::uint32 boxColour = 0xff303030;
constexpr juce::uint32 boxEdgeColour = 0xff151515;
constexpr juce::uint32 captionColour = 0xffaaaaaa;
constexpr juce::uint32 veilColour = 0x77000000;
constexpr juce::uint32 zoomedEdgeColour = 0xffaaaaaa;
constexpr int tileStep = 100;
constexpr int tileSize = 200;

const char* const caption = "FOUR-VOICE ANALOG SYNTHESIZER";
const juce::Rectangle<float> captionArea { 672.0f, 135.0f, 228.0f, 20.0f };
const juce::Rectangle<float> modelLogoArea { 672.0f, 30.0f, 226.0f, 31.0f };
const juce::Rectangle<float> makerLogoArea { 387.0f, 580.0f, 179.0f, 52.0f };


// Scales position and size separately and drops the fractions: the program display at 1.25 goes
// from 696, 90, 180, 43 to 870, 112, 225, 53.
juce::Rectangle<int> truncated (juce::Rectangle<float> area, float s)
{
    return { (int) (area.getX() * s), (int) (area.getY() * s), (int) (area.getWidth() * s), (int) (area.getHeight() * s) };
}

juce::Font boldArial (float height)
{
    return juce::Font ("Arial", height, juce::Font::bold);
}
}

//==============================================================================
EditorPanel::EditorPanel (MidiCntrState& controller)
    : state (controller)
{
    // The boxes, tiles and logos are costly to draw and change only with the scale.
    setBufferedToImage (true);
    // Holds because `paintPanel` fills the whole area with a solid colour; `enterZoomLayout` takes
    // it back for the translucent veil.
    setOpaque (true);

    modelLogo = QuorixImages::get ("logo_model.png");
    makerLogo = QuorixImages::get ("logo_maker.png");
    backgroundTile = QuorixImages::get ("background_tile.png");

    // `setupControls` needs the controls to exist, and later children lie in front of earlier
    // ones, so the graphs come after the controls.
    createControls();
    setupControls();
    createEnvelopes();
    createSequencerButton();
    createProgramDisplay();

    for (auto* control : controls)
        control->addChangeListener (this);

    for (auto& graph : envelopes)
        graph->addChangeListener (this);

    fillSections();
    setSize (panelWidth, panelHeight);
}

EditorPanel::~EditorPanel()
{
    // Deleting a component takes it out of its parent, so the children go here while the panel is
    // still whole.
    while (! controls.isEmpty())
        controls.removeLast();

    for (auto& graph : envelopes)
        graph.reset();

    sequencerButton.reset();
    lcd.reset();
}

void EditorPanel::createControls()
{
    // Keeps the rule that position in `controls` equals `paramIndex`; value display, refresh and
    // the envelope code all look controls up by parameter number.
    for (int i = 0; i < controlCount; ++i)
    {
        auto* control = controls.add (new PuxCont());
        // Controls the table leaves out still stand for their own byte, so that nothing
        // addressed to them reaches another parameter's graph or view.
        control->paramIndex = i;
        addChildComponent (control);
    }
}

void EditorPanel::setupControls()
{
    for (const auto& row : PanelLayoutTable::controls())
    {
        // A table row's index must lie below `controlCount`, since the array gives a null pointer
        // for any other index and the result is used at once.
        auto& control = *controls[row.index];
        control.setup (row.index, row.label, row.x, row.y, row.width, row.height,
                       row.minValue, row.maxValue, row.style, row.displayCode);
        control.section = row.section;
    }

    // Runs over all controls, not just the table's rows, so those without a row get a defined
    // visibility as well.
    for (int i = 0; i < controlCount; ++i)
        controls[i]->setVisible (PanelLayoutTable::startsVisible (i));
}

void EditorPanel::createEnvelopes()
{
    for (int g = 0; g < (int) envelopes.size(); ++g)
    {
        envelopes[(size_t) g] = std::make_unique<Envel>();
        auto& graph = *envelopes[(size_t) g];
        graph.graphIndex = g;
        graph.setBounds (envelopeBounds (g, 1.0f));
        addAndMakeVisible (graph);
    }
}

void EditorPanel::createSequencerButton()
{
    sequencerButton = std::make_unique<PuxBut> ("SEQUENCER", sequencerButtonId, PuxBut::flatStyle);
    addAndMakeVisible (*sequencerButton);
    sequencerButton->setStyleAndBounds (sequencerButtonHome.getX(), sequencerButtonHome.getY(),
                                        sequencerButtonHome.getWidth(), sequencerButtonHome.getHeight(), true);
}

void EditorPanel::createProgramDisplay()
{
    lcd = std::make_unique<LCD_Comp>();
    addChildComponent (*lcd);
    // Only the position is set here; `setScale` gives the display its bounds and scale together.
    lcd->setTopLeftPosition (programDisplayHome.getPosition());
    lcd->setVisible (true);
}

void EditorPanel::fillSections()
{
    for (const auto& row : PanelLayoutTable::sections())
    {
        // The sections are copied out of the table because the zoomed view enlarges them and sets
        // a title, which must not touch the shared table.
        sectionX.add (row.x);
        sectionY.add (row.y);
        sectionWidth.add (row.width);
        sectionHeight.add (row.height);
        sectionTitles.add (row.title);
    }

    sectionCount = sectionTitles.size();
}

//==============================================================================
juce::Rectangle<int> EditorPanel::envelopeBounds (int graph, float s)
{
    // Takes a graph number from 0 to 2. Graph 1 at scale 1.5 gives 543, 499, 339 and 123, the top
    // being 499.5 with its fraction dropped.
    return { (int) (envelopeLeft * s), (int) (envelopeTop[graph] * s),
             (int) (envelopeWidth * s), (int) (envelopeHeight * s) };
}

void EditorPanel::setScale (float s)
{
    // A zoomed panel keeps `zoomScale`; rescaling it would undo the positions that
    // `enterZoomLayout` and `showSection` worked out.
    if (isZoomPanel)
        return;

    scale = s;

    for (auto* control : controls)
        control->setScale (s);

    for (int g = 0; g < (int) envelopes.size(); ++g)
    {
        auto& graph = *envelopes[(size_t) g];
        graph.scale = s;
        graph.setBounds (envelopeBounds (g, s));
        // The path is rebuilt once both the new scale and the new bounds are in place.
        graph.updatePath();
        graph.repaint();
    }

    sequencerButton->fontHeight = sequencerButtonFontHeight * s;
    sequencerButton->setBounds (truncated (sequencerButtonScaled.toFloat(), s));
    sequencerButton->repaint();

    lcd->setBounds (truncated (programDisplayHome.toFloat(), s));
    lcd->scale = s;
    lcd->repaint();

    // The cached picture of the boxes was drawn for the old scale, even when the size stays.
    repaint();
}

void EditorPanel::copyDisplayCodes (MidiCntrState& target) const
{
    // Stops at the shorter of the two lists, so the target table keeps its length and any entries
    // beyond the controls.
    for (int i = 0; i < controlCount && i < target.tables.displayCode.size(); ++i)
        target.tables.displayCode.set (i, (juce::uint16) controls[i]->displayCode);
}

//==============================================================================
int EditorPanel::envelopeOf (int paramIndex)
{
    // The graphs cover parameters 28 to 31, 36 to 39 and 66 to 69; 38 gives graph 1, while 32
    // belongs to none and gives -1.
    for (int g = 0; g < 3; ++g)
        if (paramIndex >= envelopeFirstParameter[g] && paramIndex < envelopeFirstParameter[g] + 4)
            return g;

    return -1;
}

int EditorPanel::firstParameterOf (int graph)
{
    return envelopeFirstParameter[graph];
}

void EditorPanel::showParameterValue (int index, int value)
{
    // An index outside the controls is ignored, so callers may pass a parameter that has no
    // control.
    if (juce::isPositiveAndBelow (index, controls.size()))
        showParameterValue (*controls[index], value);
}

void EditorPanel::showParameterValue (PuxCont& control, int value)
{
    // Shows a value without relaying it to the controller, which lets values coming from the
    // controller and from the user share this method.
    control.setValue (value, ParDes::valueText (control.displayCode, value));

    const int g = envelopeOf (control.paramIndex);

    if (g < 0)
        return;

    // The graph takes the value as the control holds it, so a byte out of range can never
    // draw the graph past the knob's end.
    auto& graph = *envelopes[(size_t) g];
    const float shown = (float) control.value;
    // The order must match the parameter order: parameter 38 less first parameter 36 is 2, which
    // picks sustain.
    float* segments[] = { &graph.attack, &graph.decay, &graph.sustain, &graph.release };
    *segments[control.paramIndex - firstParameterOf (g)] = shown;

    graph.updatePath();
    graph.repaint();
}

// Updates only the section on view. Controls of other sections keep old values in the meantime,
// and `showSection` loads none, so a newly shown section needs `refreshAll`.
void EditorPanel::showParameterValueInZoom (int index, int value)
{
    if (isZoomPanel && juce::isPositiveAndBelow (index, controls.size())
        && shownControls.contains (controls[index]->paramIndex))
        showParameterValue (*controls[index], value);
}

void EditorPanel::refreshAll()
{
    const auto buffer = state.bankSet.workingBank->getEditBuffer();
    // A buffer shorter than the control list reads as 0 past its end.
    const auto byteAt = [&buffer] (int i) { return i < buffer.size() ? (int) buffer[i] : 0; };

    if (isZoomPanel)
    {
        for (const int i : shownControls)
        {
            controls[i]->value = -1;
            showParameterValue (*controls[i], byteAt (i));
        }

        return;
    }

    for (int i = 0; i < controlCount; ++i)
    {
        // Forgetting the shown value makes setValue take even an equal one, with its text.
        controls[i]->value = -1;
        showParameterValue (*controls[i], byteAt (i));
    }

    repaint();
}

//==============================================================================
void EditorPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The sender is found by address; the cast brings the control to the same base class as
    // `source` before comparing.
    for (auto* control : controls)
    {
        if (static_cast<juce::ChangeBroadcaster*> (control) == source)
        {
            controlChanged (*control);
            return;
        }
    }

    for (auto& graph : envelopes)
    {
        if (static_cast<juce::ChangeBroadcaster*> (graph.get()) == source)
        {
            envelopeChanged (*graph);
            return;
        }
    }
}

void EditorPanel::controlChanged (PuxCont& control)
{
    // Capturing by reference is enough because `relay` calls this before it returns.
    const auto show = [this, &control] { showParameterValue (control, control.requestedValue); };

    if (ControlRelay::relay (state, control, show))
        return;

    // Only reports that `relay` declined get here, so no value change is handled twice.
    switch (control.changeKind)
    {
        case PuxCont::valueMenuWanted:
            chooseFromValueMenu (control);
            break;

        case PuxCont::rightPress:
            requestZoom (control.section);
            break;

        default:
            break;
    }
}

void EditorPanel::chooseFromValueMenu (PuxCont& control)
{
    // The choice arrives later, and only while the control, and so this panel, still exists.
    ParDes::showValueMenu (control, [this, &control] (int chosen)
    {
        // Storing the choice as the requested value lets it pass through the same showing and
        // clamping as a knob's. A menu choice has no press and release around it, hence the
        // gesture of its own.
        control.requestedValue = chosen;
        ControlRelay::relayAsOneGesture (state, control, [this, &control] { showParameterValue (control, control.requestedValue); });
    });
}

void EditorPanel::envelopeChanged (Envel& graph)
{
    int g = 0;

    // The search has no end test: `graph` must be one of this panel's own, as
    // `changeListenerCallback` ensures.
    while (envelopes[(size_t) g].get() != &graph)
        ++g;

    PuxCont* four[4];

    for (int k = 0; k < 4; ++k)
        four[k] = controls[firstParameterOf (g) + k];

    switch (graph.changeKind)
    {
        case 100:
            if (! isZoomPanel)
            {
                // Same coding as `requestZoom`, since graph and section share their number: graph
                // 2 asks for 102.
                zoomRequest = 100 + g;
                sendChangeMessage();
            }
            break;

        case 67:
            // All four parameters open a gesture, and all four close it below, because a change of
            // the graph requests a value from each of them.
            for (auto* control : four)
                state.relays.beginGesture (control->paramIndex);
            break;

        case 66:
            for (auto* control : four)
                state.relays.endGesture (control->paramIndex);
            break;

        case 1:
            // Each control reports its own new value, which then takes the road of a knob.
            four[0]->requestValue ((int) graph.attack);
            four[1]->requestValue ((int) graph.decay);
            four[2]->requestValue ((int) graph.sustain);
            four[3]->requestValue ((int) graph.release);
            break;

        default:
            break;
    }
}

//==============================================================================
void EditorPanel::requestZoom (int section)
{
    // The zoomed view does not zoom further, and the program display's section has no enlarged
    // form.
    if (isZoomPanel || section < 0 || section >= sectionCount || section == programDisplaySection)
        return;

    // Set before the message goes out, because the owner reads it from there: section 4 is sent as
    // 104.
    zoomRequest = 100 + section;
    sendChangeMessage();
}

// Takes panel pixels at the current scale. The edges are excluded, so a point exactly on a border
// belongs to no section; where boxes overlap, the lower number wins.
int EditorPanel::sectionAt (int x, int y) const
{
    const float px = (float) x;
    const float py = (float) y;

    for (int i = 0; i < sectionCount; ++i)
    {
        const auto box = sectionRectangle (i, scale);

        if (box.getX() < px && px < box.getRight() && box.getY() < py && py < box.getBottom())
            return i;
    }

    return -1;
}

juce::Rectangle<float> EditorPanel::sectionRectangle (int section, float s) const
{
    return { (float) sectionX[section] * s, (float) sectionY[section] * s,
             (float) sectionWidth[section] * s, (float) sectionHeight[section] * s };
}

// Edges count as inside here, so a press on the box's outline does not close the view.
bool EditorPanel::insideShownBox (int x, int y) const
{
    const float right = (float) boxX + (float) sectionWidth[shownSection] * zoomScale;
    const float bottom = (float) boxY + (float) sectionHeight[shownSection] * zoomScale;

    return ! ((float) x < (float) boxX || (float) x > right || (float) y < (float) boxY || (float) y > bottom);
}

void EditorPanel::mouseDown (const juce::MouseEvent& event)
{
    // In the zoomed view a press with either button on the veil closes it, and one inside the box
    // does nothing.
    if (isZoomPanel)
    {
        if (! insideShownBox (event.x, event.y))
            setVisible (false);

        return;
    }

    // Right presses on a control arrive through `controlChanged` instead; this answers those on
    // the bare panel.
    if (! event.mods.isRightButtonDown())
        return;

    const int section = sectionAt (event.x, event.y);

    if (section >= 0)
        requestZoom (section);
}

//==============================================================================
void EditorPanel::enterZoomLayout()
{
    // Must run once per instance: the section sizes are enlarged in place, and a second run would
    // enlarge them again. `isZoomPanel` is the guard that `showSection` tests.
    scale = zoomScale;
    isZoomPanel = true;

    // The veil is translucent: drop any cached picture made while the panel was opaque.
    setOpaque (false);
    setBufferedToImage (false);
    setBufferedToImage (true);

    shownSection = 0;
    shownControls.clearQuick();
    boxX = 10;
    boxY = 10;

    lcd->setVisible (false);
    sequencerButton->setVisible (false);

    // The button bearing this word has just been hidden, so the section needs the title to be
    // recognised.
    sectionTitles.set (sequencerSection, sequencerTitle);

    for (int i = 0; i < sectionCount; ++i)
    {
        // Makes room for the shift of 4 and 2 units that the controls get below.
        sectionWidth.set (i, sectionWidth[i] + zoomGrowth);
        sectionHeight.set (i, sectionHeight[i] + zoomGrowth);
    }

    for (int i = 0; i < controlCount; ++i)
    {
        auto& control = *controls[i];
        control.setVisible (false);

        const auto* row = PanelLayoutTable::find (i);

        // A control without a table row or a valid section has no offset to compute; it stays
        // hidden here.
        if (row == nullptr || ! juce::isPositiveAndBelow (control.section, sectionCount))
            continue;

        // Each control keeps its offset in its box, moved a little away from the box's edge.
        const int x = row->x - sectionX[control.section] + 4;
        // A row at y 100 in a section at y 60, with a label offset of 12, gives 100 - 12 - 60 + 2
        // = 30. That is the top including the label, so `setPosition` gets the offset added back.
        const int top = row->y - PanelLayoutTable::labelOffset - sectionY[control.section] + 2;
        zoomedPosition[(size_t) i] = { x, top };
        control.setPosition (x, top + PanelLayoutTable::labelOffset);
        // The scale has to be applied here, because `placeZoomedControl` later moves the control
        // and keeps its width and height.
        control.setScale (zoomScale);

        if (control.section == 0)
            shownControls.add (i);
    }
}

void EditorPanel::showSection (int section, int width)
{
    if (section == programDisplaySection)
        return;

    // Comes before the range check, so even a call with an invalid section turns the panel into a
    // zoomed one.
    if (! isZoomPanel)
        enterZoomLayout();

    if (section < 0 || section >= sectionCount)
        return;

    // The view hides itself while it is rearranged and is not shown again here; making it visible
    // is left to the caller.
    setVisible (false);

    shownSection = section;
    boxY = zoomedBoxTop;
    // Centres the enlarged box: with a width of 1000, a section 200 wide and a zoom of 1.5, the
    // box takes 300 and starts at 350. A box wider than the area starts left of 0.
    boxX = (int) (((double) width - sectionWidth[section] * (double) zoomScale) * 0.5);

    // The old controls must be hidden before the list is cleared, as it is the record of which
    // ones are showing.
    for (const int i : shownControls)
        controls[i]->setVisible (false);

    for (auto& graph : envelopes)
        graph->setVisible (false);

    shownControls.clearQuick();

    for (int i = 0; i < controlCount; ++i)
    {
        if (controls[i]->section != shownSection)
            continue;

        shownControls.add (i);
        placeZoomedControl (*controls[i]);
        controls[i]->setVisible (true);
    }

    // Sections 0 to 2 are the ones with a graph; for the others all graphs stay hidden.
    if (section < (int) envelopes.size())
        placeZoomedEnvelope (section);

    repaint();
}

// Needs `boxX` and `boxY` of the current section, so `showSection` sets those first. The offset is
// in design units, the box position already in pixels.
void EditorPanel::placeZoomedControl (PuxCont& control)
{
    const auto at = zoomedPosition[(size_t) control.paramIndex];
    control.setBounds ((int) (zoomScale * (float) at.x + (float) boxX),
                       (int) (zoomScale * (float) at.y + (float) boxY),
                       control.getWidth(), control.getHeight());
}

void EditorPanel::placeZoomedEnvelope (int g)
{
    auto& graph = *envelopes[(size_t) g];
    graph.scale = zoomScale;
    // Every section's graph sits at the same offset inside its box, unlike on the panel, where the
    // tops differ.
    graph.setBounds ((int) (zoomedEnvelopeLeft * zoomScale + (float) boxX),
                     (int) (zoomedEnvelopeTop * zoomScale + (float) boxY),
                     (int) (envelopeWidth * zoomScale), (int) (envelopeHeight * zoomScale));
    graph.updatePath();
    graph.setVisible (true);
}

//==============================================================================
void EditorPanel::paint (juce::Graphics& g)
{
    if (isZoomPanel)
        paintZoomed (g);
    else
        paintPanel (g);
}

void EditorPanel::paintPanel (juce::Graphics& g)
{
    // Painted from back to front; each later step draws over the one before it.
    g.fillAll (juce::Colour (panelColour));
    paintBackground (g);
    paintSections (g);
    paintTexts (g);
    paintLogos (g);
}

void EditorPanel::paintBackground (juce::Graphics& g)
{
    // The tile is drawn at half its size, at the same step whatever the scale.
    for (int x = 0; x < getWidth(); x += tileStep)
        for (int y = 0; y < getHeight(); y += tileStep)
            g.drawImage (backgroundTile, x, y, tileStep, tileStep, 0, 0, tileSize, tileSize);
}

void EditorPanel::paintSections (juce::Graphics& g)
{
    const float s = scale;

    g.setColour (juce::Colour (boxColour));

    // All boxes are filled before any edge is drawn, so a neighbouring box's fill cannot cover an
    // edge.
    for (int i = 0; i < sectionCount; ++i)
        g.fillRoundedRectangle (sectionRectangle (i, s), 2.0f * s);

    g.setColour (juce::Colour (boxEdgeColour));

    for (int i = 0; i < sectionCount; ++i)
        g.drawRoundedRectangle (sectionRectangle (i, s), 2.0f * s, s);
}

void EditorPanel::paintTexts (juce::Graphics& g)
{
    const float s = scale;

    g.setFont (boldArial (12.0f * s));
    g.setColour (juce::Colour (captionColour));
    g.drawText (caption, truncated (captionArea, s), juce::Justification::centred, false);

    g.setFont (boldArial (14.0f * s));
    g.setColour (juce::Colours::white);

    for (int i = 0; i < sectionCount; ++i)
    {
        if (sectionTitles[i].isEmpty())
            continue;

        // The y given is the text's baseline, not its top: a section at y 20 and scale 2 puts it
        // at 72.
        g.drawSingleLineText (sectionTitles[i], (int) ((float) (sectionX[i] + 8) * s),
                              (int) ((float) (sectionY[i] + 16) * s), juce::Justification::left);
    }
}

void EditorPanel::paintLogos (juce::Graphics& g)
{
    const auto model = truncated (modelLogoArea, scale);
    const auto maker = truncated (makerLogoArea, scale);

    // The whole picture is stretched into its area, so the area's proportions decide the logo's
    // shape, not the picture's.
    g.drawImage (modelLogo, model.getX(), model.getY(), model.getWidth(), model.getHeight(),
                 0, 0, modelLogo.getWidth(), modelLogo.getHeight());
    g.drawImage (makerLogo, maker.getX(), maker.getY(), maker.getWidth(), maker.getHeight(),
                 0, 0, makerLogo.getWidth(), makerLogo.getHeight());
}

void EditorPanel::paintZoomed (juce::Graphics& g)
{
    g.fillAll (juce::Colour (veilColour));

    // The same rectangle as in `insideShownBox`; the two must change together, or presses near the
    // edge would be judged against a box that is not the one drawn.
    const juce::Rectangle<float> box ((float) boxX, (float) boxY,
                                      (float) sectionWidth[shownSection] * zoomScale,
                                      (float) sectionHeight[shownSection] * zoomScale);

    g.setColour (juce::Colour (boxColour));
    g.fillRoundedRectangle (box, 2.0f * zoomScale);

    g.setColour (juce::Colour (zoomedEdgeColour));
    g.drawRoundedRectangle (box, 2.0f * zoomScale, zoomScale);

    g.setFont (boldArial (14.0f * zoomScale));
    g.setColour (juce::Colours::white);
    g.drawSingleLineText (sectionTitles[shownSection], (int) ((float) boxX + 8.0f * zoomScale),
                          (int) ((float) boxY + 18.0f * zoomScale), juce::Justification::left);
}

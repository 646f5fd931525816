/*
 * Connects the sequencer page's controls, four tracks and buttons to one controller, and switches
 * between an overview and a view with one track enlarged. Messages enter through
 * changeListenerCallback; a track's queue is emptied from there and becomes parameter changes and
 * gesture edges on the controller. Values for display come back through updateControl and
 * refreshFromProgram. A wish to open a track is only announced, in changeKind and track, and a
 * listener has to call openTrackEditor; the OK button closes the view itself before it announces
 * that. Both switches set unscaled places first and apply the scale last.
 */
#include "SeqPanel.h"

#include "core/controller/MidiCntrState.h"
#include "core/model/ParDes.h"
#include "editor/controls/GuardedMenu.h"
#include "editor/panel/ControlRelay.h"

namespace
{
// Places are in unscaled page units. Each row sets up one control, and its place and label are
// read again when the track view closes, so the rows must stay in slot order.
struct ControlRow
{
    int paramIndex;
    const char* label;
    int x;
    int y;
    int width;
    int height;
    int minValue;
    int maxValue;
    int style;
    int displayCode;
};

// In `pageControls` order (SeqPanel::ControlSlot).
const ControlRow controlRows[SeqPanel::controlCount] = {
    { 107, "Seq 1 Destination", 41, 56, 102, 32, 0, 47, PuxCont::valueMenuStyle, 400 },
    { 108, "Seq 2 Destination", 41, 224, 102, 32, 0, 48, PuxCont::valueMenuStyle, 4008 },
    { 109, "Seq 3 Destination", 41, 390, 102, 32, 0, 47, PuxCont::valueMenuStyle, 400 },
    { 110, "Seq 4 Destination", 41, 550, 102, 32, 0, 48, PuxCont::valueMenuStyle, 4010 },
    { 101, "Tempo", 811, 33, 65, 64, 30, 250, PuxCont::knobStyle, 444 },
    { 102, "Clock Divide", 691, 132, 110, 32, 0, 12, PuxCont::valueMenuStyle, 92 },
    { 105, "Sequencer Trigger", 691, 92, 110, 32, 0, 4, PuxCont::valueMenuStyle, 94 },
    { 106, "Sequencer", 691, 68, 110, 16, 0, 1, PuxCont::switchStyle, 333 }
};

// The order in which a reloaded program fills the controls.
const int refreshedParameters[] = { 101, 102, 105, 106, 107, 108, 109, 110 };

// Entry i belongs to slot firstSettingSlot + i, so the order must follow the last four rows of
// controlRows.
const juce::Point<int> trackViewPlaces[] = {
    { 926, 33 },   // Tempo
    { 806, 25 },   // Clock Divide
    { 806, 62 },   // Sequencer Trigger
    { 91, 40 }     // Sequencer
};
constexpr int firstSettingSlot = SeqPanel::tempoSlot;

const juce::Point<int> openDestinationPlace { 91, 62 };
constexpr int hiddenDestinationX = -1500;

// The track is the parameter minus 107, so these four must stay consecutive: 109 belongs to the
// third track.
constexpr int firstDestinationParameter = 107;
constexpr int lastDestinationParameter = 110;

const juce::Rectangle<int> overviewTrackPlaces[] = {
    { 149, 2, 522, 155 }, { 149, 167, 522, 155 }, { 149, 332, 522, 155 }, { 149, 497, 522, 155 }
};
const juce::Rectangle<int> openTrackPlace { 88, 100, 976, 522 };

juce::Rectangle<int> thumbnailPlace (int k)
{
    return { 220 + 143 * k, 20, 136, 60 };
}

// Overview buttons.
const juce::Rectangle<int> programButtonPlace { 936, 20, 96, 24 };
const juce::Rectangle<int> overviewDrawModePlace { 811, 117, 60, 18 };

// The step of 165 matches the spacing of overviewTrackPlaces.
juce::Rectangle<int> editButtonPlace (int k)
{
    return { 66, 91 + 165 * k, 60, 18 };
}

// Track-view buttons.
const juce::Rectangle<int> trackViewDrawModePlace { 992, 16, 64, 24 };
const juce::Rectangle<int> okButtonPlace { 992, 50, 64, 24 };

constexpr int pageWidth = 1148;
constexpr int pageHeight = 684;

// Menu ids start at 1 because JUCE uses 0 for a dismissed menu.
constexpr int sliders = 1;
constexpr int pen = 2;
constexpr int quantizeItem = 3;

constexpr juce::uint32 pageColour = 0xff525252;
constexpr juce::uint32 ringColour = 0xff404040;
constexpr juce::uint32 boxColour = 0xff303030;
constexpr juce::uint32 overviewBoxEdge = 0xff151515;
constexpr juce::uint32 trackViewBoxEdge = 0xffe4e4e4;
constexpr juce::uint32 emptyThumbnailColour = 0xff2e3236;
}

SeqPanel::SeqPanel (MidiCntrState& controllerToUse)
    : controller (controllerToUse)
{
    // An opaque component must paint its whole area, which paint does with fillAll. As the
    // painting is also cached in an image, a change such as a new view needs a repaint to show.
    setBufferedToImage (true);
    setOpaque (true);

    // The children must exist before the listener loops below and the setScale call, which use
    // them without a null check.
    createControls();

    for (auto& control : pageControls)
        control->addChangeListener (this);

    for (auto& t : tracks)
        t->addChangeListener (this);

    setSize (pageWidth, pageHeight);

    // The buttons have no place until the first layout; standing alone the page still works.
    setScale (scale);
}

SeqPanel::~SeqPanel()
{
    for (auto& control : pageControls)
        control->removeChangeListener (this);

    for (auto& t : tracks)
        t->removeChangeListener (this);

    okButton->removeChangeListener (this);
    drawModeButton->removeChangeListener (this);

    for (auto& button : editButtons)
        button->removeChangeListener (this);
}

//==============================================================================
void SeqPanel::createControls()
{
    createButtons();
    createPageControls();
    createTracks();
}

void SeqPanel::createButtons()
{
    programButton = std::make_unique<PuxBut> ("PROGRAM", 97, PuxBut::flatStyle);
    okButton = std::make_unique<PuxBut> ("OK", 0, PuxBut::flatStyle);
    drawModeButton = std::make_unique<PuxBut> ("Draw Mode", 0, PuxBut::flatStyle);

    for (auto& button : editButtons)
        button = std::make_unique<PuxBut> ("Edit", 0, PuxBut::flatStyle);

    programButton->setStyleAndBounds (0, 0, 0, 0, false);
    addAndMakeVisible (*programButton);

    okButton->setStyleAndBounds (0, 0, 0, 0, false);
    addChildComponent (*okButton);
    okButton->addChangeListener (this);

    for (auto& button : editButtons)
    {
        button->setStyleAndBounds (0, 0, 0, 0, false);
        addAndMakeVisible (*button);
        button->addChangeListener (this);
    }

    drawModeButton->setStyleAndBounds (0, 0, 0, 0, false);
    addAndMakeVisible (*drawModeButton);
    drawModeButton->addChangeListener (this);
}

void SeqPanel::createPageControls()
{
    for (int i = 0; i < controlCount; ++i)
    {
        const auto& row = controlRows[i];
        auto& control = pageControls[(size_t) i];
        control = std::make_unique<PuxCont>();
        addChildComponent (*control);
        control->setup (row.paramIndex, row.label, row.x, row.y, row.width, row.height,
                        row.minValue, row.maxValue, row.style, row.displayCode);
        control->setVisible (true);
    }
}

void SeqPanel::createTracks()
{
    for (int t = 0; t < trackCount; ++t)
    {
        auto& seqTrack = tracks[(size_t) t];
        seqTrack = std::make_unique<SeqClass> (t);
        const auto place = overviewTrackPlaces[t];
        seqTrack->setUnscaledBounds (place.getX(), place.getY(), place.getWidth(), place.getHeight());
        addAndMakeVisible (*seqTrack);
    }
}

//==============================================================================
void SeqPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (auto& control : pageControls)
    {
        if (source == control.get())
        {
            handleControl (*control);
            return;
        }
    }

    for (int t = 0; t < trackCount; ++t)
    {
        if (source == tracks[(size_t) t].get())
        {
            handleTrackEvents (t);
            return;
        }
    }

    if (source == okButton.get())
    {
        // The overview is restored before the message goes out, so listeners find the page already
        // switched.
        closeTrackEditor();
        changeKind = backToOverview;
        sendChangeMessage();
        return;
    }

    for (int k = 0; k < trackCount; ++k)
    {
        // The request goes round through the track, as a thumbnail click does.
        if (source == editButtons[(size_t) k].get())
        {
            tracks[(size_t) k]->postEvent (SeqClass::openRequest, 0, 0);
            return;
        }
    }

    if (source == drawModeButton.get())
        showDrawModeMenu();
}

void SeqPanel::handleControl (PuxCont& control)
{
    // The relay gets the first say and is told how to show the value; only a change it does not
    // take can be a request for the value menu.
    const auto show = [this, &control] { updateControl (control, control.requestedValue); };

    if (ControlRelay::relay (controller, control, show))
        return;

    if (control.changeKind == PuxCont::valueMenuWanted)
        handleValueMenu (control);
}

void SeqPanel::handleValueMenu (PuxCont& control)
{
    // The choice arrives later, and only while the control, and so this page, still exists.
    ParDes::showValueMenu (control, [this, &control] (int choice)
    {
        // The choice must be stored first, because the lambda below reads requestedValue when it
        // is called and is handed no value of its own.
        control.requestedValue = choice;
        ControlRelay::relayAsOneGesture (controller, control, [this, &control] { updateControl (control, control.requestedValue); });
    });
}

void SeqPanel::handleTrackEvents (int trackNumber)
{
    auto& source = *tracks[(size_t) trackNumber];
    // The queue is copied and cleared before any event is handled, so events added during the
    // handling land in an empty queue and are neither lost nor handled twice.
    const auto codes = source.eventCodes;
    const auto params = source.eventParams;
    const auto values = source.eventValues;
    source.eventCodes.clearQuick();
    source.eventParams.clearQuick();
    source.eventValues.clearQuick();

    // Tracks queue 120 plus the step; the track's offset is added here. Step 3 of the third track
    // arrives as 123 and becomes 123 + 32 = 155. The four tracks thus cover parameters 120 to 183.
    for (int i = 0; i < codes.size(); ++i)
        handleTrackEvent (trackNumber, codes[i], params[i] + SeqClass::stepCount * trackNumber, values[i]);
}

void SeqPanel::handleTrackEvent (int trackNumber, int code, int parameter, int value)
{
    switch (code)
    {
        case SeqClass::stepValue:
            controller.changeParameter (parameter, value, false, true, false);
            break;

        case SeqClass::openRequest:
            // Both fields must be set before the message, since they tell a listener what is
            // wanted and for which track. The page does not change its own view here.
            changeKind = openTrackRequest;
            track = trackNumber;
            sendChangeMessage();
            break;

        case SeqClass::gestureBegin:
            controller.relays.beginGesture (parameter);
            break;

        case SeqClass::gestureEnd:
            controller.relays.endGesture (parameter);
            break;

        // stripSet ends here: a press on the strip also posts the same value as stepValue, within
        // a gesture, and that one changes the parameter.
        default:
            break;
    }
}

//==============================================================================
PuxCont* SeqPanel::controlForParameter (int paramIndex) const
{
    for (auto& control : pageControls)
        if (control->paramIndex == paramIndex)
            return control.get();

    return nullptr;
}

void SeqPanel::updateControl (PuxCont& control, int value)
{
    const auto text = ParDes::valueText (control.displayCode, value);
    control.setValue (value, text);

    const int p = control.paramIndex;

    // The control passed in need not be the page's own; if another one with the same parameter was
    // changed, the page's control follows. The comparison avoids setting the same control twice.
    if (auto* own = controlForParameter (p); own != nullptr && own != &control)
        own->setValue (value, text);

    // A destination also decides how its track labels the bars: parameter 108 set to 2 makes the
    // second track show note names.
    if (p >= firstDestinationParameter && p <= lastDestinationParameter)
        tracks[(size_t) (p - firstDestinationParameter)]->setDestination (value);
}

void SeqPanel::refreshFromProgram()
{
    // No byte equals -1, so each control's held value differs from the one about to arrive, even
    // if the new program has the same setting.
    for (auto& control : pageControls)
        control->value = -1;

    juce::Array<juce::uint8> edit;

    // Without a working bank the buffer stays empty and everything below reads as 0.
    if (controller.bankSet.workingBank != nullptr)
        edit = controller.bankSet.workingBank->getEditBuffer();

    // The array reads 0 past its end, as a short edit buffer should.
    for (const int p : refreshedParameters)
        if (auto* control = controlForParameter (p))
            updateControl (*control, edit[p]);

    for (int t = 0; t < trackCount; ++t)
    {
        juce::Array<juce::uint8> steps;

        // Each track's bytes follow the previous track's: the second starts at 120 + 16 = 136.
        for (int s = 0; s < SeqClass::stepCount; ++s)
            steps.add (edit[SeqClass::firstStepParameter + SeqClass::stepCount * t + s]);

        tracks[(size_t) t]->setStepValues (steps);
    }
}

//==============================================================================
void SeqPanel::showDrawModeMenu()
{
    const auto& first = *tracks[0];

    juce::PopupMenu menu;
    menu.addItem (sliders, "Sliders", true, first.drawMode == SeqClass::slidersMode);
    menu.addItem (pen, "Pen", true, first.drawMode != SeqClass::slidersMode);
    menu.addSeparator();
    menu.addItem (quantizeItem, "Quantize", true, first.quantize);

    GuardedMenu::show (menu, *this, drawModeButton.get(), [this] (int choice) { applyDrawModeChoice (choice); });
}

void SeqPanel::applyDrawModeChoice (int choice)
{
    // The first track's state speaks for all four, so they end up alike even if they differed.
    const bool quantizeAll = ! tracks[0]->quantize;

    // Only the settings change; steps already set keep odd values until they are edited again. The
    // new quantize state is worked out before the loop, since the loop changes the first track's
    // flag too. With the first on and the others off, the choice turns all of them off.
    for (auto& t : tracks)
    {
        if (choice == sliders)
            t->drawMode = SeqClass::slidersMode;
        else if (choice == pen)
            t->drawMode = SeqClass::penMode;
        else if (choice == quantizeItem)
            t->quantize = quantizeAll;
    }
}

//==============================================================================
void SeqPanel::openTrackEditor (int trackToOpen)
{
    if (! juce::isPositiveAndBelow (trackToOpen, trackCount))
        return;

    openTrack = trackToOpen;
    trackView = true;
    programButton->setVisible (false);
    okButton->setVisible (true);

    for (auto& button : editButtons)
        button->setVisible (false);

    auto& sequencer = *pageControls[sequencerSlot];
    sequencer.label = "";
    sequencer.repaint();

    for (int i = 0; i < 4; ++i)
        pageControls[(size_t) (firstSettingSlot + i)]->setPosition (trackViewPlaces[i].x, trackViewPlaces[i].y);

    for (int k = 0; k < trackCount; ++k)
    {
        auto& t = *tracks[(size_t) k];
        // Every track becomes a thumbnail first, the one to open as well; that one gets its own
        // mode after the loop. So a call while another track is open also sends the other back to
        // its thumbnail place.
        t.displayMode = SeqClass::thumbnailMode;

        if (k != openTrack)
        {
            const auto place = thumbnailPlace (k);
            t.setUnscaledBounds (place.getX(), place.getY(), place.getWidth(), place.getHeight());
        }

        t.repaint();
    }

    auto& opened = *tracks[(size_t) openTrack];
    opened.setUnscaledBounds (openTrackPlace.getX(), openTrackPlace.getY(),
                              openTrackPlace.getWidth(), openTrackPlace.getHeight());
    // The enlarged track must leave thumbnail mode, or a press on it would only ask to open it.
    opened.displayMode = SeqClass::editMode;

    // The other tracks' destinations stay out of reach, off the page.
    for (int k = 0; k < trackCount; ++k)
    {
        // The first four slots are the destinations in track order, so k serves for both.
        auto& destination = *pageControls[(size_t) k];

        if (k == openTrack)
            destination.setPosition (openDestinationPlace.x, openDestinationPlace.y);
        else
            destination.setPosition (hiddenDestinationX, controlRows[k].y);
    }

    // This comes last so that the scale is applied to the places just set; it also moves the
    // shared draw mode button and places OK.
    setEditScale (scale);
    repaint();
}

void SeqPanel::closeTrackEditor()
{
    trackView = false;
    auto& sequencer = *pageControls[sequencerSlot];
    sequencer.label = controlRows[sequencerSlot].label;
    sequencer.repaint();

    // This also brings back the destinations parked off the page.
    placeControlsForOverview();

    programButton->setVisible (true);
    okButton->setVisible (false);

    for (auto& button : editButtons)
        button->setVisible (true);

    for (int k = 0; k < trackCount; ++k)
    {
        auto& t = *tracks[(size_t) k];
        const auto place = overviewTrackPlaces[k];
        t.setUnscaledBounds (place.getX(), place.getY(), place.getWidth(), place.getHeight());
        t.displayMode = SeqClass::overviewMode;
        t.repaint();
    }

    // This must be setScale and not setEditScale, because it puts the draw mode button back at its
    // overview place.
    setScale (scale);
    repaint();
}

void SeqPanel::placeControlsForOverview()
{
    for (int i = 0; i < controlCount; ++i)
        pageControls[(size_t) i]->setPosition (controlRows[i].x, controlRows[i].y);
}

//==============================================================================
void SeqPanel::scaleControlsAndTracks()
{
    for (auto& control : pageControls)
        control->setScale (scale);

    for (auto& t : tracks)
        t->setScale (scale);
}

void SeqPanel::placeButton (PuxBut& button, float fontHeight, juce::Rectangle<int> unscaled, float s)
{
    // Places are truncated to whole pixels: at 1.5 the program button's 936, 20, 96, 24 becomes
    // 1404, 30, 144, 36.
    button.setStyleAndBounds ((int) ((float) unscaled.getX() * s), (int) ((float) unscaled.getY() * s),
                              (int) ((float) unscaled.getWidth() * s), (int) ((float) unscaled.getHeight() * s),
                              true);
    // After the style, which sets its own font height.
    button.fontHeight = fontHeight * s;
    button.repaint();
}

void SeqPanel::setScale (float newScale)
{
    // This is for the overview: the draw mode button is shared by both views, so with a track open
    // setEditScale is the one to call. The page's own size is not changed here and is left to the
    // caller.
    scale = newScale;
    scaleControlsAndTracks();

    placeButton (*programButton, 13.0f, programButtonPlace, scale);

    for (int k = 0; k < trackCount; ++k)
        placeButton (*editButtons[(size_t) k], 11.0f, editButtonPlace (k), scale);

    placeButton (*drawModeButton, 11.0f, overviewDrawModePlace, scale);
}

void SeqPanel::setEditScale (float newScale)
{
    scale = newScale;
    scaleControlsAndTracks();

    placeButton (*drawModeButton, 12.0f, trackViewDrawModePlace, scale);
    placeButton (*okButton, 13.0f, okButtonPlace, scale);
}

//==============================================================================
void SeqPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pageColour));
    paintRings (g);
    g.setFont (juce::Font ("Arial", 14.0f * scale, juce::Font::bold));

    if (trackView)
        paintTrackView (g);
    else
        paintOverview (g);
}

void SeqPanel::paintRings (juce::Graphics& g) const
{
    const float s = scale;
    float d = 100.0f;
    float w = 15.0f;

    g.setColour (juce::Colour (ringColour));

    for (int ring = 0; ring < 5; ++ring)
    {
        // Growth comes before drawing, so the first ring is 170 across with a line of 25.5, the
        // next 289 with 43.35; all are centred on 740, 500.
        d *= 1.7f;
        w *= 1.7f;
        g.drawEllipse (s * (740.0f - d / 2.0f), s * (500.0f - d / 2.0f), s * d, s * d, s * w);
    }
}

void SeqPanel::paintOverview (juce::Graphics& g) const
{
    const float s = scale;
    // Each box starts one unit above its track (167, 332, 497) and, at 158 high, ends two below
    // it. The first box is 850 wide and not 660, so it also lies behind the tempo knob, which
    // reaches 876.
    const int boxTops[] = { 166, 331, 496 };

    // The first box's top stays at 1 pixel at every zoom.
    juce::Array<juce::Rectangle<float>> boxes;
    boxes.add ({ 34.0f * s, 1.0f, 850.0f * s, 158.0f * s });

    for (const int y : boxTops)
        boxes.add ({ 34.0f * s, (float) y * s, 660.0f * s, 158.0f * s });

    g.setColour (juce::Colour (boxColour));

    for (const auto& box : boxes)
        g.fillRoundedRectangle (box, 2.0f * s);

    g.setColour (juce::Colour (overviewBoxEdge));

    for (const auto& box : boxes)
        g.drawRoundedRectangle (box, 2.0f * s, s);

    const int titleBaselines[] = { 18, 183, 348, 513 };
    g.setColour (juce::Colours::white);

    for (int k = 0; k < trackCount; ++k)
        g.drawSingleLineText ("SEQUENCER  " + juce::String (k + 1), (int) (47.0f * s),
                              (int) ((float) titleBaselines[k] * s), juce::Justification::left);
}

void SeqPanel::paintTrackView (juce::Graphics& g) const
{
    const float s = scale;
    // The width is cut to a whole pixel, 1091.2 to 1091 at a scale of 1.1, and shared, so both
    // boxes end at the same x.
    const float e = (float) (int) (992.0f * s);
    const juce::Rectangle<float> boxes[] = { { 78.0f * s, 2.0f, e, 84.0f * s },
                                             { 78.0f * s, 95.0f * s, e, 532.0f * s } };

    g.setColour (juce::Colour (boxColour));

    for (const auto& box : boxes)
        g.fillRoundedRectangle (box, 10.0f * s);

    g.setColour (juce::Colour (trackViewBoxEdge));

    for (const auto& box : boxes)
        g.drawRoundedRectangle (box, 10.0f * s, 2.0f * s);

    g.setColour (juce::Colours::white);
    g.drawSingleLineText ("SEQUENCER  " + juce::String (openTrack + 1), (int) (91.0f * s), (int) (18.0f * s),
                          juce::Justification::left);

    // The smaller font is set after the title, which still uses the one from paint.
    g.setFont (juce::Font ("Arial", 11.0f * s, juce::Font::plain));

    for (int k = 0; k < trackCount; ++k)
    {
        // The colour is set in each pass because the empty place below changes it.
        g.setColour (juce::Colours::white);
        g.drawSingleLineText ("SEQUENCER " + juce::String (k + 1), (int) ((float) (250 + 143 * k) * s),
                              (int) (16.0f * s), juce::Justification::left);

        // The open track's thumbnail place stays empty while it is enlarged.
        if (k == openTrack)
        {
            const auto place = thumbnailPlace (k).toFloat();
            g.setColour (juce::Colour (emptyThumbnailColour));
            g.fillRect (juce::Rectangle<float> (place.getX() * s, place.getY() * s, place.getWidth() * s, 58.0f * s));
        }
    }
}

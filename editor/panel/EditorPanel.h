#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "editor/controls/Envel.h"
#include "editor/controls/LCD_Comp.h"
#include "editor/controls/PuxBut.h"
#include "editor/controls/PuxCont.h"

class MidiCntrState;

/** The synthesizer's front panel: one parameter control per program byte 0 to 114, grouped in
    boxes (sections), three envelope graphs, the SEQUENCER button and the program display.

    It turns what the user does on its controls into edit gestures and relayed parameter changes
    for the controller, and shows the values its owner hands to it. The owner keeps a second
    instance as the zoom panel, which shows one section enlarged (see showSection).

    It never calls its owner: a zoom request sets `zoomRequest` (100 + section) and sends a
    change message. The owner listens to `sequencerButton` and `lcd` itself. Message thread
    only. */
class EditorPanel : public juce::Component,
                    public juce::ChangeListener,
                    public juce::ChangeBroadcaster
{
public:
    static constexpr int controlCount = 115;
    static constexpr int panelWidth = 1191;
    static constexpr int panelHeight = 700;
    static constexpr float zoomScale = 1.5f;
    static constexpr int sequencerButtonId = 98;
    static constexpr int programDisplaySection = 10;

    explicit EditorPanel (MidiCntrState& controller);
    ~EditorPanel() override;

    /** Lays the children out for a drawing scale (width / 1191); the zoom panel ignores it. */
    void setScale (float s);

    /** Shows every value of the edit buffer (in the zoom panel: those of the shown section). */
    void refreshAll();

    /** Shows a value on control `index` (0 to 114) and on the envelope graph it drives. */
    void showParameterValue (int index, int value);
    void showParameterValue (PuxCont& control, int value);

    /** The same for the zoom panel, only for a control of the shown section. */
    void showParameterValueInZoom (int index, int value);

    /** Turns this panel into the zoom panel (on the first call) and lays out one section,
        centred in `width`. The panel hides itself; the owner copies the values in and shows it. */
    void showSection (int section, int width);

    /** Records and broadcasts a zoom request for a section (main panel only). */
    void requestZoom (int section);

    /** The section whose box strictly contains the point (panel pixels), or -1. */
    int sectionAt (int x, int y) const;

    /** Writes the display codes of the 115 controls into the controller's table, entries 0 to
        114, so the host's parameter texts read like the panel's. The editor window calls it
        once it has built the panel. */
    void copyDisplayCodes (MidiCntrState& target) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    MidiCntrState& state;
    juce::OwnedArray<PuxCont> controls;
    std::array<std::unique_ptr<Envel>, 3> envelopes;
    std::unique_ptr<PuxBut> sequencerButton;
    std::unique_ptr<LCD_Comp> lcd;

    float scale = 1.0f;
    int zoomRequest = 0;
    bool isZoomPanel = false;
    int shownSection = 0;
    juce::Array<int> shownControls;
    int boxX = 10;
    int boxY = 10;

    juce::Array<int> sectionX;
    juce::Array<int> sectionY;
    juce::Array<int> sectionWidth;
    juce::Array<int> sectionHeight;
    juce::StringArray sectionTitles;
    int sectionCount = 0;

private:
    void createControls();
    void setupControls();
    void createEnvelopes();
    void createSequencerButton();
    void createProgramDisplay();
    void fillSections();

    void enterZoomLayout();
    void placeZoomedControl (PuxCont& control);
    void placeZoomedEnvelope (int graph);

    void paintPanel (juce::Graphics& g);
    void paintZoomed (juce::Graphics& g);
    void paintBackground (juce::Graphics& g);
    void paintSections (juce::Graphics& g);
    void paintTexts (juce::Graphics& g);
    void paintLogos (juce::Graphics& g);

    void controlChanged (PuxCont& control);
    void chooseFromValueMenu (PuxCont& control);
    void envelopeChanged (Envel& graph);

    /** The graph a parameter belongs to, or -1. */
    static int envelopeOf (int paramIndex);
    static int firstParameterOf (int graph);
    static juce::Rectangle<int> envelopeBounds (int graph, float s);

    juce::Rectangle<float> sectionRectangle (int section, float s) const;
    bool insideShownBox (int x, int y) const;

    /** Where enterZoomLayout placed each control (unscaled, relative to the zoomed box). */
    std::array<juce::Point<int>, controlCount> zoomedPosition {};

    juce::Image modelLogo;
    juce::Image makerLogo;
    juce::Image backgroundTile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPanel)
};

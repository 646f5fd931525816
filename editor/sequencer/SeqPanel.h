#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "SeqClass.h"
#include "editor/controls/PuxBut.h"
#include "editor/controls/PuxCont.h"

class MidiCntrState;

/** The sequencer page: the four step tracks, the sequencer's settings (destinations, tempo,
    clock divide, trigger, on/off) and its buttons, in two layouts: the overview with the four
    tracks stacked, and the track view with one track enlarged and the others as thumbnails.

    What its controls and tracks report becomes edit gestures and relayed parameter changes on
    the controller; the values come back through updateControl, the tracks' setStepValue and
    refreshFromProgram, which the owner calls. The page reports to its owner through `changeKind`
    (backToOverview, or openTrackRequest with `track`) and a change message. The owner listens to
    `programButton` itself. Message thread only. */
class SeqPanel : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public juce::ChangeListener
{
public:
    static constexpr int backToOverview = 500;
    static constexpr int openTrackRequest = 501;
    static constexpr int trackCount = 4;
    static constexpr int controlCount = 8;

    // Where each parameter's control sits in `pageControls`.
    enum ControlSlot
    {
        seq1DestinationSlot = 0,
        seq2DestinationSlot = 1,
        seq3DestinationSlot = 2,
        seq4DestinationSlot = 3,
        tempoSlot = 4,
        clockDivideSlot = 5,
        triggerSlot = 6,
        sequencerSlot = 7
    };

    explicit SeqPanel (MidiCntrState& controller);
    ~SeqPanel() override;

    /** The overview layout at the editor's zoom. */
    void setScale (float newScale);
    /** The track-view layout at the editor's zoom. */
    void setEditScale (float newScale);

    void openTrackEditor (int trackToOpen);
    void closeTrackEditor();

    /** Shows a parameter value on the given control (the synthesizer panel's or one of this
        page's) with its text, and on this page's own control of that parameter; a destination
        also switches its track's labels between numbers and note names. */
    void updateControl (PuxCont& control, int value);

    /** Reloads the eight controls and the 64 steps from the edit buffer. */
    void refreshFromProgram();

    /** This page's control of a parameter, or null when it has none. */
    PuxCont* controlForParameter (int paramIndex) const;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    int changeKind = 0;
    int track = 0;
    bool trackView = false;
    int openTrack = 0;
    float scale = 1.0f;

    std::array<std::unique_ptr<SeqClass>, trackCount> tracks;
    std::array<std::unique_ptr<PuxCont>, controlCount> pageControls;
    std::unique_ptr<PuxBut> programButton;
    std::unique_ptr<PuxBut> okButton;
    std::array<std::unique_ptr<PuxBut>, trackCount> editButtons;
    std::unique_ptr<PuxBut> drawModeButton;

private:
    void createControls();
    void createButtons();
    void createPageControls();
    void createTracks();

    void handleControl (PuxCont& control);
    void handleValueMenu (PuxCont& control);
    void handleTrackEvents (int trackNumber);
    void handleTrackEvent (int trackNumber, int code, int parameter, int value);
    void showDrawModeMenu();
    void applyDrawModeChoice (int choice);

    void placeControlsForOverview();
    void scaleControlsAndTracks();
    static void placeButton (PuxBut& button, float fontHeight, juce::Rectangle<int> unscaled, float s);

    void paintRings (juce::Graphics& g) const;
    void paintOverview (juce::Graphics& g) const;
    void paintTrackView (juce::Graphics& g) const;

    MidiCntrState& controller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqPanel)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "PianoPad.h"
#include "VelIndClass.h"
#include "WheelCnt.h"

class MidiCntrState;

/** The keyboard drawer along the editor's bottom edge: the on-screen keyboard, the velocity bar
    and the pitch and modulation wheels. The user pulls it up by its 20-pixel title bar; on
    release it snaps closed or open, or stays where it was left when pulled high. A change message
    follows every mouse release on its own surface. Message thread only. */
class KeyBrd : public juce::Component,
               public juce::ChangeBroadcaster
{
public:
    static constexpr int drawerWidth = 1191;
    static constexpr int drawerHeight = 172;
    static constexpr int titleHeight = 20;
    static constexpr int closedTopUnscaled = 680;
    static constexpr int openTopUnscaled = 528;
    /** The command bar's height, which does not scale: pulled up, the drawer stops below the bar. */
    static constexpr int highestTopUnscaled = 23;

    explicit KeyBrd (MidiCntrState& controller);
    ~KeyBrd() override;

    /** Scales the drawer and its children and puts it in the closed position, in front. Closed,
        the drawer's title bar reaches down to its parent's bottom edge: the window's height and
        the drawer's closed top are rounded apart, and the keys must not show below the bar. */
    void setScale (float newScale);

    /** The title bar's height in pixels, and the top of the keys below it. */
    int titleBarHeight() const { return titleBottom; }

    int closedTop() const;
    int openTop() const;
    /** The highest the drawer's top may be pulled: the command bar's bottom. */
    int highestTop() const;
    /** Brings the drawer in front of the other always-on-top pages. */
    void bringInFront();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    MidiCntrState& state;
    float scale = 1.0f;
    bool dragArmed = false;
    int pressY = 0;

    juce::Image titlePicture;
    juce::Image slotPicture;
    juce::Image overlayPicture;

    std::unique_ptr<VelIndClass> velocityBar;
    std::unique_ptr<PianoPad> pianoPad;
    std::unique_ptr<WheelCnt> pitchWheel;
    std::unique_ptr<WheelCnt> modWheel;

private:
    int titleBottom = titleHeight;

    bool onTitleBar (int y) const;
    int snappedTop (int top) const;
    juce::Rectangle<int> scaled (int x, int y, int width, int height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBrd)
};

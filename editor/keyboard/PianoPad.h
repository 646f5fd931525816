#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MidiCntrState;

/** The on-screen keyboard of 61 keys. Pressing and dragging play notes through the controller
    on its channel and velocity; every pressed key is held until the mouse button is released.
    The owner shows notes received from elsewhere with showKeyDown / showKeyUp, which send
    nothing. Key index k plays note k + the controller's `lowestNote`. Message thread only. */
class PianoPad : public juce::Component
{
public:
    enum KeyType
    {
        whiteKey = 0,
        blackKey = 1
    };

    static constexpr int octaves = 12;
    static constexpr int tableSize = octaves * 12;
    static constexpr int drawnKeys = 61;
    static constexpr int keyCount = 128;
    static constexpr int pressedState = 127;
    static constexpr int lowestShownState = 5;

    using KeyTable = std::array<int, tableSize>;

    explicit PianoPad (MidiCntrState& controller);
    ~PianoPad() override;

    void buildKeyLayout();
    void setScale (float newScale);

    /** The drawn key under a point in pad pixels, or -1. */
    int keyAt (int x, int y) const;
    /** The key's rectangle in pad pixels. */
    juce::Rectangle<int> keyBounds (int k) const;

    void pressKey (int k);
    /** Every key that is down goes up and sends its note off, also keys shown from received notes. */
    void releaseAllKeys();
    void showKeyDown (int k, int velocity);
    void showKeyUp (int k);

    /** True when the key is drawn in its down picture. */
    bool looksDown (int k) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    MidiCntrState& state;
    float scale = 1.0f;
    juce::Rectangle<int> unscaledBounds { 242, 20, 900, 151 };

    KeyTable keyType {};
    KeyTable keyX {};
    KeyTable keyY {};
    KeyTable keyWidth {};
    KeyTable keyHeight {};

    KeyTable scaledX {};
    KeyTable scaledY {};
    KeyTable scaledWidth {};
    KeyTable scaledHeight {};
    int whiteWidth = 25;
    int whiteHeight = 152;
    int blackWidth = 16;
    int blackHeight = 100;

    std::array<int, keyCount> keyState {};

    juce::Image whiteUpPicture;
    juce::Image whiteDownPicture;
    juce::Image blackUpPicture;
    juce::Image blackDownPicture;
    juce::Image leftShadePicture;
    juce::Image rightShadePicture;

private:
    int keyBelowBlackKeys (int x) const;
    int keyAmongBlackKeys (int x) const;
    int rightLimitOf (int k) const;
    void pressKeyAt (juce::Point<int> position);
    void repaintKey (int k);
    void paintWhiteKey (juce::Graphics& g, int k);
    void paintBlackKey (juce::Graphics& g, int k);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoPad)
};

/*
 * Draws a scalable piano and turns mouse positions into note messages. A table of unscaled key
 * rectangles is built once, setScale derives pixel tables from it, and hit testing and painting
 * read those. keyState is the shared record of which keys are down: mouse presses set it and send
 * notes, showKeyDown and showKeyUp change it silently, and releaseAllKeys clears it with note
 * offs. Key lookup works in two zones, since below the black keys the white ones have their full
 * width.
 */
#include "PianoPad.h"

#include "core/controller/MidiCntrState.h"
#include "editor/look/QuorixImages.h"

namespace
{
struct OctaveKey
{
    int type;
    int left;
};

// C, C#, D, D#, E, F, F#, G, G#, A, A#, B within one 175-pixel octave.
const OctaveKey octaveKeys[12] = {
    { PianoPad::whiteKey, 0 },   { PianoPad::blackKey, 15 },  { PianoPad::whiteKey, 25 },
    { PianoPad::blackKey, 44 },  { PianoPad::whiteKey, 50 },  { PianoPad::whiteKey, 75 },
    { PianoPad::blackKey, 90 },  { PianoPad::whiteKey, 100 }, { PianoPad::blackKey, 116 },
    { PianoPad::whiteKey, 125 }, { PianoPad::blackKey, 144 }, { PianoPad::whiteKey, 150 }
};

// Seven white keys of 25 pixels each.
constexpr int octaveWidth = 175;
constexpr int unscaledWhiteWidth = 25;
constexpr int unscaledWhiteHeight = 152;
constexpr int unscaledBlackWidth = 16;
constexpr int unscaledBlackHeight = 100;
constexpr int shadeWidth = 3;

int scaledLength (int length, float scale)
{
    return (int) ((float) length * scale);
}
}

PianoPad::PianoPad (MidiCntrState& controller)
    : state (controller),
      whiteUpPicture (QuorixImages::get ("key_white_up.png")),
      whiteDownPicture (QuorixImages::get ("key_white_down.png")),
      blackUpPicture (QuorixImages::get ("key_black_up.png")),
      blackDownPicture (QuorixImages::get ("key_black_down.png")),
      leftShadePicture (QuorixImages::get ("key_shade_left.png")),
      rightShadePicture (QuorixImages::get ("key_shade_right.png"))
{
    // Has to precede setScale, which scales the tables filled here.
    buildKeyLayout();
    setScale (1.0f);
    setOpaque (true);
    // JUCE keeps the painted pad as an image, so a changed key stays unseen until repaintKey marks
    // its area.
    setBufferedToImage (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PianoPad::~PianoPad() = default;

void PianoPad::buildKeyLayout()
{
    for (int k = 0; k < tableSize; ++k)
    {
        const auto& key = octaveKeys[k % 12];
        const bool black = key.type == blackKey;

        keyType[(size_t) k] = key.type;
        // Key 13 is the C# of the second octave: 175 * 1 + 15 = 190.
        keyX[(size_t) k] = octaveWidth * (k / 12) + key.left;
        keyY[(size_t) k] = 0;
        keyWidth[(size_t) k] = black ? unscaledBlackWidth : unscaledWhiteWidth;
        keyHeight[(size_t) k] = black ? unscaledBlackHeight : unscaledWhiteHeight;
    }
}

void PianoPad::setScale (float newScale)
{
    scale = newScale;
    whiteWidth = scaledLength (unscaledWhiteWidth, scale);
    whiteHeight = scaledLength (unscaledWhiteHeight, scale);
    blackWidth = scaledLength (unscaledBlackWidth, scale);
    blackHeight = scaledLength (unscaledBlackHeight, scale);

    for (size_t k = 0; k < (size_t) tableSize; ++k)
    {
        // Scaled from the unscaled tables each time, so rounding does not build up over repeated
        // zooms.
        scaledX[k] = scaledLength (keyX[k], scale);
        scaledY[k] = scaledLength (keyY[k], scale);
        scaledWidth[k] = scaledLength (keyWidth[k], scale);
        scaledHeight[k] = scaledLength (keyHeight[k], scale);
    }

    // The unscaled width of 900 fits the 61 drawn keys: five octaves of 175 and a last white key
    // of 25.
    setBounds (scaledLength (unscaledBounds.getX(), scale), scaledLength (unscaledBounds.getY(), scale),
               scaledLength (unscaledBounds.getWidth(), scale), scaledLength (unscaledBounds.getHeight(), scale));
}

//==============================================================================
int PianoPad::rightLimitOf (int k) const
{
    // The last drawn key has no drawn neighbour: all of its own width is its own.
    if (k == drawnKeys - 1)
        return scaledX[(size_t) k] + scaledWidth[(size_t) k];

    return scaledX[(size_t) k + 1];
}

int PianoPad::keyAt (int x, int y) const
{
    if (y > blackHeight)
        return keyBelowBlackKeys (x);

    return keyAmongBlackKeys (x);
}

int PianoPad::keyBelowBlackKeys (int x) const
{
    for (int k = 0; k < drawnKeys; ++k)
    {
        // The strip from one left edge to the next belongs, if it starts at a black key, to the
        // white key on the left: x = 20 falls in C#'s strip, 15 to 24, and gives C. k - 1 is valid
        // because key 0 is white and no two black keys are adjacent.
        if (scaledX[(size_t) k] <= x && x < rightLimitOf (k))
            return keyType[(size_t) k] == blackKey ? k - 1 : k;
    }

    return -1;
}

int PianoPad::keyAmongBlackKeys (int x) const
{
    for (int k = 0; k < drawnKeys; ++k)
    {
        const auto i = (size_t) k;
        // Keys are tried from left to right, so at x = 28 C#, which spans 15 to 30, is found
        // before D, which starts at 25. At x = 20 C is inside too, but its limit of 15 rejects it.
        const bool inside = scaledX[i] <= x && x < scaledX[i] + scaledWidth[i];

        // A white key yields to the black key that starts inside it, from the column after
        // that key's left edge on.
        if (inside && (keyType[i] == blackKey || rightLimitOf (k) >= x))
            return k;
    }

    return -1;
}

juce::Rectangle<int> PianoPad::keyBounds (int k) const
{
    if (! juce::isPositiveAndBelow (k, tableSize))
        return {};

    const auto i = (size_t) k;

    if (keyType[i] == blackKey)
        return { scaledX[i], scaledY[i], blackWidth, blackHeight };

    return { scaledX[i], scaledY[i], whiteWidth, whiteHeight };
}

bool PianoPad::looksDown (int k) const
{
    return juce::isPositiveAndBelow (k, keyCount) && keyState[(size_t) k] >= lowestShownState;
}

//==============================================================================
void PianoPad::pressKey (int k)
{
    // A key already down is skipped; otherwise drag events over the same key would restart its
    // note.
    if (! juce::isPositiveAndBelow (k, keyCount) || keyState[(size_t) k] > 0)
        return;

    keyState[(size_t) k] = pressedState;
    const int note = k + state.editorPrefs.lowestNote;

    // With lowestNote at 72, key 60 would be note 132, above MIDI's top of 127, so it goes down
    // without a note on.
    if (note <= 127)
        state.playNoteOn (state.ports.channel, note, state.editorPrefs.velocity);

    repaintKey (k);
}

void PianoPad::releaseAllKeys()
{
    for (int k = 0; k < keyCount; ++k)
    {
        if (keyState[(size_t) k] <= 0)
            continue;

        keyState[(size_t) k] = 0;
        // The note is computed anew here, so channel and lowestNote must still be as they were at
        // the press for the note off to match.
        state.playNoteOff (state.ports.channel, k + state.editorPrefs.lowestNote);
        repaintKey (k);
    }
}

void PianoPad::showKeyDown (int k, int velocity)
{
    if (! juce::isPositiveAndBelow (k, keyCount) || keyState[(size_t) k] > 0)
        return;

    // A low velocity is raised to 5, the least that looksDown accepts, so a shown key is visibly
    // down.
    keyState[(size_t) k] = juce::jlimit (lowestShownState, pressedState, velocity);
    repaintKey (k);
}

void PianoPad::showKeyUp (int k)
{
    if (! juce::isPositiveAndBelow (k, keyCount))
        return;

    keyState[(size_t) k] = 0;
    repaintKey (k);
}

void PianoPad::repaintKey (int k)
{
    const auto area = keyBounds (k);

    if (! area.isEmpty())
        repaint (area);
}

//==============================================================================
void PianoPad::mouseDown (const juce::MouseEvent& event)
{
    pressKeyAt (event.getPosition());
}

void PianoPad::mouseDrag (const juce::MouseEvent& event)
{
    pressKeyAt (event.getPosition());
}

void PianoPad::mouseUp (const juce::MouseEvent&)
{
    releaseAllKeys();
}

void PianoPad::pressKeyAt (juce::Point<int> position)
{
    // keyAt puts no limit on y, so a drag above or below the pad still plays the keys in its
    // column; an x outside the drawn keys gives -1.
    const int k = keyAt (position.x, position.y);

    if (k >= 0)
        pressKey (k);
}

//==============================================================================
void PianoPad::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    g.setOpacity (1.0f);

    for (int k = 0; k < drawnKeys; ++k)
        if (keyType[(size_t) k] == whiteKey)
            paintWhiteKey (g, k);

    // Black keys go last so they always lie over their white neighbours.
    for (int k = 0; k < drawnKeys; ++k)
        if (keyType[(size_t) k] == blackKey)
            paintBlackKey (g, k);
}

void PianoPad::paintWhiteKey (juce::Graphics& g, int k)
{
    const auto& picture = looksDown (k) ? whiteDownPicture : whiteUpPicture;
    g.drawImage (picture, scaledX[(size_t) k], scaledY[(size_t) k], whiteWidth, whiteHeight,
                 0, 0, unscaledWhiteWidth, unscaledWhiteHeight);
}

void PianoPad::paintBlackKey (juce::Graphics& g, int k)
{
    const int x = scaledX[(size_t) k];
    const int y = scaledY[(size_t) k];
    const auto& picture = looksDown (k) ? blackDownPicture : blackUpPicture;
    g.drawImage (picture, x, y, blackWidth, blackHeight, 0, 0, unscaledBlackWidth, unscaledBlackHeight);

    const int shade = scaledLength (shadeWidth, scale);
    // The shades lie outside the key, on its neighbours: at scale 1 a key at 15 has them at 12 to
    // 14 and 31 to 33.
    const int leftShadeX = (int) ((float) x - (float) shadeWidth * scale);
    g.drawImage (leftShadePicture, leftShadeX, y, shade, blackHeight, 0, 0, shadeWidth, unscaledBlackHeight);
    g.drawImage (rightShadePicture, x + blackWidth, y, shade, blackHeight, 0, 0, shadeWidth, unscaledBlackHeight);
}

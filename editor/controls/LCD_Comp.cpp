/*
 * Keeps three text fields and draws them between a face picture and a glass picture, and turns a
 * press into a region number for the owner. The setters store what they are given and repaint, so
 * the next paint shows it. Text boxes, fonts and press zones are all held in unscaled pixels and
 * multiplied by the public scale, while both pictures stretch to the component's actual bounds.
 * Assigning scale neither resizes nor repaints, so the caller has to keep the two in step.
 */
#include "LCD_Comp.h"

#include "core/model/Bank_Program.h"
#include "editor/look/QuorixImages.h"

namespace
{
constexpr float nameTop = 22.0f;
constexpr float categoryLeft = 62.0f;

constexpr juce::uint32 smallTextColour = 0xff202020;
constexpr juce::uint32 nameColour = 0xff101010;
constexpr float glassOpacity = 0.5f;
}

LCD_Comp::LCD_Comp()
    : displayFaceImage (QuorixImages::get ("display_face.png")),
      glassImage (QuorixImages::get ("glass.png"))
{
    setSize (180, 43);
}

LCD_Comp::~LCD_Comp() = default;

void LCD_Comp::setProgram (int newBank, int newProgram, int newCategory, const juce::String& newName,
                           const juce::String& newCategoryText)
{
    bank = newBank;
    program = newProgram;
    category = newCategory;
    // The location text is worked out here and kept, not in paint: writing bank or program
    // directly leaves the old text showing.
    locationText = Bank_Program::locationText (bank, program);
    name = newName;
    categoryText = newCategoryText;
    repaint();
}

void LCD_Comp::setLocation (int newBank, int newProgram)
{
    bank = newBank;
    program = newProgram;
    locationText = Bank_Program::locationText (bank, program);
    repaint();
}

void LCD_Comp::setCategory (int newCategory, const juce::String& newCategoryText)
{
    category = newCategory;
    categoryText = newCategoryText;
    repaint();
}

// The name row is tested first, so the left/right split counts just in the top row. At scale 2 the
// borders are y 44 and x 124: (130, 50) is the name, (130, 20) the category, and a point exactly
// on a border falls to the earlier zone.
int LCD_Comp::regionAt (juce::Point<float> position) const
{
    if (position.y > nameTop * scale)
        return nameRegion;

    if (position.x > categoryLeft * scale)
        return categoryRegion;

    return locationRegion;
}

void LCD_Comp::mouseDown (const juce::MouseEvent& event)
{
    // Stored before the message is sent, because delivery comes later; of two presses before it,
    // the owner sees the second.
    clickedRegion = regionAt (event.position);
    sendChangeMessage();
}

juce::Rectangle<int> LCD_Comp::scaled (int x, int y, int width, int height) const
{
    // Each number is cut to a whole pixel by itself: at scale 1.5, y 5 becomes 7 and height 14
    // becomes 21.
    return { (int) (x * scale), (int) (y * scale), (int) (width * scale), (int) (height * scale) };
}

void LCD_Comp::paint (juce::Graphics& g)
{
    // The face covers the whole display, so nothing lighter lies beneath it: drawn at a scale
    // that puts the display's edges between pixels, an underlay would show there as thin lines.
    const auto face = getLocalBounds();
    g.drawImage (displayFaceImage, face.getX(), face.getY(), face.getWidth(), face.getHeight(), 0, 0, 164, 43);

    g.setColour (juce::Colour (smallTextColour));
    g.setFont (juce::Font ("Arial", 13.0f * scale, juce::Font::plain));
    g.drawText (locationText, scaled (10, 5, 104, 14), juce::Justification::left, true);
    g.drawText (categoryText, scaled (62, 5, 108, 13), juce::Justification::left, true);

    g.setColour (juce::Colour (nameColour));
    g.setFont (juce::Font ("Arial", 18.0f * scale, juce::Font::bold));
    g.drawText (name, scaled (10, 22, 170, 12), juce::Justification::left, true);

    // The colour's alpha sets the glass's opacity.
    g.setColour (juce::Colours::black.withAlpha (glassOpacity));
    g.drawImage (glassImage, face.getX(), face.getY(), face.getWidth(), face.getHeight(), 0, 0, 210, 66);
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small display that shows where the edited program comes from (its location), its name
    and its category. A press records which of the three regions it hit in `clickedRegion` and
    sends a change message; the owner decides what to do. Message thread only. */
class LCD_Comp : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    enum Region
    {
        locationRegion = 1,
        nameRegion = 2,
        categoryRegion = 3
    };

    LCD_Comp();
    ~LCD_Comp() override;

    void setProgram (int newBank, int newProgram, int newCategory, const juce::String& newName,
                     const juce::String& newCategoryText);
    void setLocation (int newBank, int newProgram);
    void setCategory (int newCategory, const juce::String& newCategoryText);

    /** The region at a point in component pixels. */
    int regionAt (juce::Point<float> position) const;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    float scale = 1.0f;
    juce::String name;
    juce::String locationText;
    juce::String categoryText;
    int program = 0;
    int bank = 0;
    int category = 0;
    int clickedRegion = locationRegion;

    juce::Image displayFaceImage;
    juce::Image glassImage;

private:
    juce::Rectangle<int> scaled (int x, int y, int width, int height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCD_Comp)
};

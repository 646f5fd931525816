#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look-and-feel: serves the embedded Liberation Sans for "Arial" and for the
    default sans-serif face, so that texts measure and render alike on every machine whatever
    fonts it has installed.

    The framework resolves every font's face through the default look-and-feel, not through the
    one a component uses; the editor therefore makes one instance the default while it is open
    (makeDefault). Popup menus given an instance also draw their items in the embedded face when
    another look-and-feel is the default. Message thread only. */
class QuorixLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuorixLookAndFeel();
    ~QuorixLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    juce::Font getPopupMenuFont() override;
    /** A menu's window leaves the keyboard to the host, as the editor's own does. */
    void preparePopupMenuWindow (juce::Component& newWindow) override;
    /** Menus are drawn at the desktop's size, whatever the scale of the page that opens them:
        their rows are as high at the smallest window as at the largest. */
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options& options) override;

    /** Makes this the default look-and-feel and forgets the faces that fonts found under the
        previous one. The destructor undoes it when this is still the default. */
    void makeDefault();

    /** True for the typeface names that are served the embedded face. */
    static bool servesTypefaceName (const juce::String& typefaceName);

    /** The embedded face: Liberation Sans Bold or Regular. */
    juce::Typeface::Ptr getEmbeddedTypeface (bool bold) const;

private:
    juce::Typeface::Ptr regularFace;
    juce::Typeface::Ptr boldFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorixLookAndFeel)
};

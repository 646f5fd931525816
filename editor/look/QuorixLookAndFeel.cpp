#include "QuorixLookAndFeel.h"

#include "QuorixBinary.h"
#include "editor/desktop/HostKeyboard.h"

namespace
{
juce::Typeface::Ptr loadFace (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// The framework's own popup-menu text height.
constexpr float popupMenuFontHeight = 17.0f;
}

QuorixLookAndFeel::QuorixLookAndFeel()
    : regularFace (loadFace (QuorixBinary::LiberationSansRegular_ttf, QuorixBinary::LiberationSansRegular_ttfSize)),
      boldFace (loadFace (QuorixBinary::LiberationSansBold_ttf, QuorixBinary::LiberationSansBold_ttfSize))
{
}

QuorixLookAndFeel::~QuorixLookAndFeel()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
}

juce::Typeface::Ptr QuorixLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (servesTypefaceName (font.getTypefaceName()))
        return getEmbeddedTypeface (font.isBold());

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font QuorixLookAndFeel::getPopupMenuFont()
{
    // A font that carries its face needs no look-up through the default look-and-feel, which
    // may belong to someone else while a menu is shown.
    return juce::Font (regularFace).withHeight (popupMenuFontHeight);
}

void QuorixLookAndFeel::preparePopupMenuWindow (juce::Component& newWindow)
{
    HostKeyboard::leaveToHost (newWindow);
}

bool QuorixLookAndFeel::shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&)
{
    return false;
}

void QuorixLookAndFeel::makeDefault()
{
    juce::LookAndFeel::setDefaultLookAndFeel (this);

    // Fonts keep the face they were first given under a name; without this, names looked up
    // before would keep the machine's faces.
    juce::Typeface::clearTypefaceCache();
}

bool QuorixLookAndFeel::servesTypefaceName (const juce::String& typefaceName)
{
    // "Liberation Sans" as well: a font made from the embedded face and then restyled (a bold
    // menu header) is looked up again by the face's own name.
    return typefaceName == "Arial"
        || typefaceName == "Liberation Sans"
        || typefaceName == juce::Font::getDefaultSansSerifFontName();
}

juce::Typeface::Ptr QuorixLookAndFeel::getEmbeddedTypeface (bool bold) const
{
    return bold ? boldFace : regularFace;
}

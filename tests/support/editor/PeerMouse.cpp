/*
 * Turns presses, drags and releases into pen events handed to the window's peer. The constructor
 * gets that peer by putting the component on the desktop; without a display it stays null and the
 * calls that follow do nothing.
 */
#include "PeerMouse.h"

#include "tests/support/xserver/XErrorGuard.h"

PeerMouse::PeerMouse (juce::Component& window)
    : component (window)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return;

    XErrorGuard::install();
    component.addToDesktop (0);
    component.setVisible (true);
    peer = component.getPeer();
}

PeerMouse::~PeerMouse()
{
    // A null peer means the constructor left the component off the desktop.
    if (peer != nullptr)
        component.removeFromDesktop();
}

void PeerMouse::press (float x, float y)
{
    // The pen arrives before it touches, so the framework sees it enter what it presses.
    send (x, y, {});
    send (x, y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}

void PeerMouse::drag (float x, float y)
{
    send (x, y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}

void PeerMouse::release (float x, float y)
{
    send (x, y, {});
}

void PeerMouse::send (float x, float y, juce::ModifierKeys modifiers)
{
    if (peer == nullptr)
        return;

    // Event times climb by 10 from 1000, so the first event carries 1010 and no two share a time.
    time += 10;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, { x, y }, modifiers,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time);
}

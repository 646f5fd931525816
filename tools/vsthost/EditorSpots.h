#pragma once

/** Where the plug-in's editor has a control of each kind when it opens at its design size
    (1191 x 700), in the host window's pixels: what the keyboard checks click. The bank page's
    grid row, the write page's display (its name and category) and rename box and the
    host-program dialog's CANCEL are there once those pages are open; the drawer's key once the
    drawer is pulled up. */
namespace EditorSpots
{
struct Spot
{
    int x;
    int y;
};

constexpr Spot oscFrequencyKnob { 73, 66 };
constexpr Spot keyboardSwitch { 400, 86 };
constexpr Spot glideModeBox { 470, 66 };
constexpr Spot panelLogo { 780, 70 };
constexpr Spot oscillatorSection { 300, 40 };
constexpr Spot zoomVeil { 60, 600 };
constexpr Spot bankButton { 61, 11 };
constexpr Spot editButton { 166, 11 };
constexpr Spot recvButton { 376, 11 };
constexpr Spot hostButton { 271, 11 };
constexpr Spot writeButton { 430, 11 };
constexpr Spot channelLabel { 552, 11 };
constexpr Spot fourthGridRow { 420, 319 };
constexpr Spot drawerTitle { 600, 690 };
constexpr Spot drawerPulledUp { 600, 540 };
constexpr Spot lowestKey { 254, 685 };
constexpr Spot writeDisplayName { 500, 70 };
constexpr Spot writeDisplayCategory { 560, 45 };
constexpr Spot renameOk { 575, 80 };
constexpr Spot writePageWrite { 835, 647 };
constexpr Spot hostDialogCancel { 655, 426 };
constexpr Spot resizeCorner { 1183, 692 };
}

/*
 * Drives the pull-out piano drawer with simulated mouse events and checks what comes back:
 * component state, rendered pixels and the MIDI sent. Each test gets a fresh drawer on a
 * controller whose two outputs, synthesizer and host, are read separately. Both readers empty what
 * they return, so a check sees just what happened since the previous read. Key indexes count from
 * 0 at the leftmost C and become notes by adding the controller's lowest note, 36 unless a test
 * changes it. Mouse positions are local to the component they are sent to, apart from the test
 * that goes through a window.
 */
#include "core/controller/MidiCntrState.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "editor/keyboard/KeyBrd.h"
#include "tests/support/common/ChangeRecorder.h"
#include "tests/support/editor/PeerMouse.h"
#include "tests/support/editor/PictureProbe.h"
#include "tests/support/editor/SyntheticMouse.h"
#include "tests/support/synth/SynthRig.h"
#include "tests/support/xserver/XErrorGuard.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using Bytes = std::vector<juce::uint8>;
using Messages = std::vector<Bytes>;

// Host MIDI older than half a second is dropped; a still clock keeps a slow run from losing any.
juce::uint32 stillClock() { return 5000; }

// Channels count from 1 here but from 0 in the low four bits of the status byte, so channel 1
// gives 0x90 and channel 16 gives 0x9F.
Bytes noteOn (int channel, int note, int velocity)
{
    return { (juce::uint8) (0x90 + channel - 1), (juce::uint8) note, (juce::uint8) velocity };
}

// Messages are compared byte for byte, so a note on with velocity 0, which MIDI also reads as a
// note off, would not match this one.
Bytes noteOff (int channel, int note)
{
    return { (juce::uint8) (0x80 + channel - 1), (juce::uint8) note, 0 };
}

/** A drawer on a controller wired to the simulated synthesizer. */
class KeyboardDrawerTest : public ::testing::Test
{
protected:
    KeyboardDrawerTest()
    {
        XErrorGuard::install();
        // hostMessages() reads this same counter when it drains the queue, so it has to be in
        // place before a test plays anything.
        state().hostRouting.millisecondCounter = &stillClock;
        drawer = std::make_unique<KeyBrd> (state());
        drawer->setScale (1.0f);
    }

    // The drawer was built on the rig's controller, so it has to go before the rig. A test that
    // has already destroyed it leaves an empty pointer, on which reset() does nothing.
    ~KeyboardDrawerTest() override
    {
        drawer.reset();
    }

    MidiCntrState& state() { return rig.controller(); }
    PianoPad& pad() { return *drawer->pianoPad; }
    VelIndClass& bar() { return *drawer->velocityBar; }

    /** What the controller queued for the host since the last call. */
    Messages hostMessages()
    {
        juce::MidiBuffer taken;
        taken.ensureSize ((size_t) HostMidiQueue::largestTakeBytes);
        state().hostRouting.hostMidi.takeInto (taken, (size_t) HostMidiQueue::largestTakeBytes, state().hostRouting.millisecondCounter());
        Messages result;

        for (const auto metadata : taken)
        {
            const auto* data = metadata.data;
            // The metadata points into `taken`, which ends with this call, so the bytes are copied
            // out.
            result.emplace_back (data, data + metadata.numBytes);
        }

        return result;
    }

    // Clears the log after copying it. A test that leaves out a read finds the older messages in
    // its next one.
    Messages synthMessages()
    {
        auto result = rig.synth.received();
        rig.synth.clearReceived();
        return result;
    }

    /** Drags the drawer by its title bar until its top edge is at `top`, without releasing. */
    void pullTitleTo (int top)
    {
        const int grip = 10;
        SyntheticMouse::press (*drawer, 500, (float) grip);
        // The pointer's y is local to the drawer, so the distance still to go is added to the
        // grip. From 680 to 300 that is 10 + 300 - 680 = -370, a pull of 380 pixels upwards.
        SyntheticMouse::drag (*drawer, 500, (float) (grip + top - drawer->getY()));
    }

    SynthRig rig;
    std::unique_ptr<KeyBrd> drawer;
};

//==============================================================================
// Construction and scaling.

TEST_F (KeyboardDrawerTest, BuildsItsChildrenAtTheirPlacesAndStartsClosed)
{
    EXPECT_EQ (drawer->getBounds(), juce::Rectangle<int> (0, 680, 1191, 172));
    EXPECT_TRUE (drawer->isOpaque());
    EXPECT_TRUE (drawer->isAlwaysOnTop());

    EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (35, 38, 70, 120));
    EXPECT_EQ (drawer->pitchWheel->getBounds(), juce::Rectangle<int> (110, 45, 31, 112));
    EXPECT_EQ (drawer->modWheel->getBounds(), juce::Rectangle<int> (170, 45, 31, 112));
    EXPECT_EQ (pad().getBounds(), juce::Rectangle<int> (242, 20, 900, 151));

    // The pitch wheel rests in the middle of 0 to 127 and springs back; the modulation wheel
    // starts at the bottom and stays where it is put.
    EXPECT_TRUE (drawer->pitchWheel->springBack);
    EXPECT_EQ (drawer->pitchWheel->value, 64.0f);
    EXPECT_FALSE (drawer->modWheel->springBack);
    EXPECT_EQ (drawer->modWheel->value, 0.0f);
    EXPECT_EQ (bar().value, 100);

    for (auto* child : drawer->getChildren())
        EXPECT_TRUE (child->isVisible());

    // Building the drawer plays nothing.
    EXPECT_TRUE (synthMessages().empty());
    EXPECT_TRUE (hostMessages().empty());
}

// A drawer released at 300 stays there, so finding it at the closed position afterwards must be
// the work of setScale(). Expected numbers are those of scale 1 times the scale, with the fraction
// dropped: the width 1191 x 1.5 = 1786.5 becomes 1786, the bar's left edge 35 x 1.5 = 52.5 becomes
// 52.
TEST_F (KeyboardDrawerTest, SetScaleScalesEveryChildAndClosesTheDrawer)
{
    pullTitleTo (300);
    SyntheticMouse::release (*drawer, 500, 10);
    ASSERT_EQ (drawer->getY(), 300);

    drawer->setScale (1.5f);

    EXPECT_EQ (drawer->getBounds(), juce::Rectangle<int> (0, 1020, 1786, 258));
    EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (52, 57, 105, 180));
    EXPECT_FLOAT_EQ (bar().scale, 1.5f);
    EXPECT_EQ (drawer->pitchWheel->getBounds(), juce::Rectangle<int> (165, 67, 46, 168));
    EXPECT_EQ (drawer->modWheel->getBounds(), juce::Rectangle<int> (255, 67, 46, 168));
    EXPECT_EQ (pad().getBounds(), juce::Rectangle<int> (363, 30, 1350, 226));

    // The factor applies to the unscaled layout, not to the current 1.5: the top is 680 x 0.5 =
    // 340, and the pad's height 151 x 0.5 = 75.5 becomes 75.
    drawer->setScale (0.5f);
    EXPECT_EQ (drawer->getBounds(), juce::Rectangle<int> (0, 340, 595, 86));
    EXPECT_EQ (pad().getBounds(), juce::Rectangle<int> (121, 10, 450, 75));
}

// The velocity outlives the drawer because setVelocity() stores it in the controller's
// editorPrefs, where the next drawer's bar finds it. The first drawer is destroyed before the
// second is built, so the two cannot share it directly.
TEST_F (KeyboardDrawerTest, VelocityOfAnEarlierOpeningIsShownByTheNextDrawer)
{
    bar().setVelocity (42);
    drawer.reset();

    KeyBrd next (state());
    EXPECT_EQ (next.velocityBar->value, 42);
    EXPECT_EQ (state().editorPrefs.velocity, 42);
}

//==============================================================================
// Key layout and hit-testing.

TEST_F (KeyboardDrawerTest, KeyLayoutCoversFiveOctavesAndAC)
{
    // One octave from C to B. A 1 marks a black key, and left edges are pixels from the octave's
    // C: white keys stand 25 apart, and each black key straddles the line between two of them.
    const int types[12] = { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 };
    const int lefts[12] = { 0, 15, 25, 44, 50, 75, 90, 100, 116, 125, 144, 150 };

    for (int k = 0; k < PianoPad::tableSize; ++k)
    {
        const auto i = (size_t) k;
        ASSERT_EQ (pad().keyType[i], types[k % 12]) << "key " << k;
        // An octave is seven white keys of 25 pixels, so 175. Key 13, the second C#, starts at 175
        // x 1 + 15 = 190.
        ASSERT_EQ (pad().keyX[i], 175 * (k / 12) + lefts[k % 12]) << "key " << k;
        ASSERT_EQ (pad().keyY[i], 0);
        ASSERT_EQ (pad().keyWidth[i], types[k % 12] == 1 ? 16 : 25);
        ASSERT_EQ (pad().keyHeight[i], types[k % 12] == 1 ? 100 : 152);
    }

    int whiteKeys = 0;

    for (int k = 0; k < PianoPad::drawnKeys; ++k)
        whiteKeys += pad().keyType[(size_t) k] == PianoPad::whiteKey ? 1 : 0;

    // Five octaves of seven white keys plus the closing C make 36, and 36 x 25 fills the pad's 900
    // pixels exactly.
    EXPECT_EQ (whiteKeys, 36);
    EXPECT_EQ (pad().keyX[60] + pad().keyWidth[60], 900);
}

// A pointer position in the pad's scaled pixels and the key index expected there, -1 standing for
// no key.
struct HitRow
{
    float scale;
    int x;
    int y;
    int key;
};

// googletest picks this operator up by the argument's type and uses it to name the row when a case
// fails.
std::ostream& operator<< (std::ostream& out, const HitRow& row)
{
    return out << "scale " << row.scale << " at (" << row.x << ", " << row.y << ")";
}

class KeyboardDrawerHit : public KeyboardDrawerTest,
                          public ::testing::WithParamInterface<HitRow> {};

TEST_P (KeyboardDrawerHit, FindsTheKeyUnderThePointer)
{
    const auto& row = GetParam();
    pad().setScale (row.scale);

    EXPECT_EQ (pad().keyAt (row.x, row.y), row.key);
}

// Both side edges of a black key are exclusive and its bottom edge is inclusive: C# starts at 15
// and is 16 wide, so it answers for x 16 to 30, down to y 100. White keys include their left edge,
// as x 175 shows. No C# lies over the last C: it would start at 875 + 15 = 890, yet x 895 at y 50
// gives key 60.
INSTANTIATE_TEST_SUITE_P (ScaleOne, KeyboardDrawerHit, ::testing::Values (
    HitRow { 1.0f, 5, 120, 0 },      // C
    HitRow { 1.0f, 20, 120, 0 },     // below C#: the white key beneath it
    HitRow { 1.0f, 20, 101, 0 },
    HitRow { 1.0f, 20, 100, 1 },     // C# itself, down to its lowest row
    HitRow { 1.0f, 15, 50, 0 },      // C#'s left-edge column belongs to C
    HitRow { 1.0f, 16, 50, 1 },
    HitRow { 1.0f, 30, 50, 1 },      // C# over D
    HitRow { 1.0f, 31, 50, 2 },
    HitRow { 1.0f, 30, 120, 2 },     // below C#, over D
    HitRow { 1.0f, 44, 50, 2 },      // D#'s left edge
    HitRow { 1.0f, 45, 50, 3 },
    HitRow { 1.0f, 55, 50, 3 },      // D# over E
    HitRow { 1.0f, 55, 120, 4 },
    HitRow { 1.0f, 74, 50, 4 },      // E next to F: no black key between
    HitRow { 1.0f, 75, 50, 5 },
    HitRow { 1.0f, 174, 140, 11 },   // B
    HitRow { 1.0f, 175, 10, 12 },    // next octave's C
    HitRow { 1.0f, 875, 50, 60 },    // the last C, over its whole width
    HitRow { 1.0f, 895, 50, 60 },
    HitRow { 1.0f, 899, 140, 60 },
    HitRow { 1.0f, 900, 50, -1 },
    HitRow { 1.0f, 900, 140, -1 },
    HitRow { 1.0f, -1, 50, -1 },
    HitRow { 1.0f, -1, 140, -1 }));

// Left edge and width are truncated separately, then added. The last C therefore ends at
// int(1312.5) + int(37.5) = 1349, not at 900 x 1.5 = 1350, and x 1349 is already off the keys.
INSTANTIATE_TEST_SUITE_P (ScaleOneAndAHalf, KeyboardDrawerHit, ::testing::Values (
    HitRow { 1.5f, 22, 100, 0 },     // C# starts at int(22.5) = 22
    HitRow { 1.5f, 23, 100, 1 },
    HitRow { 1.5f, 45, 150, 1 },     // C# ends at 22 + 24 = 46, its height is 150
    HitRow { 1.5f, 46, 150, 2 },
    HitRow { 1.5f, 23, 151, 0 },     // below the black keys
    HitRow { 1.5f, 45, 151, 2 },
    HitRow { 1.5f, 1348, 50, 60 },   // the last C: 1312 wide 37
    HitRow { 1.5f, 1349, 50, -1 }));

// D starts at int(9.5) = 9, underneath C#, and answers at this height only from x 11, where C#
// ends.
INSTANTIATE_TEST_SUITE_P (ScaleSmall, KeyboardDrawerHit, ::testing::Values (
    HitRow { 0.38f, 5, 38, 0 },      // C# at int(5.7) = 5, black keys 38 high
    HitRow { 0.38f, 6, 38, 1 },
    HitRow { 0.38f, 6, 39, 0 },
    HitRow { 0.38f, 10, 20, 1 },     // C# is 6 wide: 5 to 10
    HitRow { 0.38f, 11, 20, 2 }));

//==============================================================================
// Playing.

struct PlayRow
{
    int channel;
    int velocity;
};

std::ostream& operator<< (std::ostream& out, const PlayRow& row)
{
    return out << "channel " << row.channel << " velocity " << row.velocity;
}

class KeyboardDrawerPlay : public KeyboardDrawerTest,
                           public ::testing::WithParamInterface<PlayRow> {};

// The position hits key 1, so the note is 36 + 1 = 37. The key's state is 127 in each row,
// whatever the velocity: that number goes into the message, not into the state of a key pressed by
// mouse.
TEST_P (KeyboardDrawerPlay, PressPlaysOnTheControllersChannelAndVelocityAndReleaseStopsIt)
{
    const auto& row = GetParam();
    state().ports.channel = row.channel;
    bar().setVelocity (row.velocity);

    SyntheticMouse::press (pad(), 20, 50);   // C#, note 37
    EXPECT_EQ (synthMessages(), Messages ({ noteOn (row.channel, 37, row.velocity) }));
    EXPECT_EQ (hostMessages(), Messages ({ noteOn (row.channel, 37, row.velocity) }));
    EXPECT_EQ (pad().keyState[1], 127);

    SyntheticMouse::release (pad(), 20, 50);
    EXPECT_EQ (synthMessages(), Messages ({ noteOff (row.channel, 37) }));
    EXPECT_EQ (hostMessages(), Messages ({ noteOff (row.channel, 37) }));
    EXPECT_EQ (pad().keyState[1], 0);
}

// The rows take in both ends of the channel range and of the velocity range. With velocity 0 the
// pad still sends a note on, lights the key and sends a separate note off at the release.
INSTANTIATE_TEST_SUITE_P (Channels, KeyboardDrawerPlay, ::testing::Values (
    PlayRow { 1, 100 }, PlayRow { 3, 1 }, PlayRow { 16, 127 }, PlayRow { 10, 0 }));

// A key that is already down sends nothing when the pointer crosses it again, and leaving a key
// does not end its note. Notes start in the order the pointer reaches them, 36, 38, 37, 40, but
// end by key index.
TEST_F (KeyboardDrawerTest, DragAcrossTheKeysHoldsEachKeyPassedUntilTheRelease)
{
    SyntheticMouse::press (pad(), 5, 120);    // C, note 36
    SyntheticMouse::drag (pad(), 10, 120);    // still C: nothing new
    SyntheticMouse::drag (pad(), 30, 120);    // D
    SyntheticMouse::drag (pad(), 20, 50);     // back over C#
    SyntheticMouse::drag (pad(), 5, 120);     // C again: already held
    SyntheticMouse::drag (pad(), 60, 120);    // E
    SyntheticMouse::drag (pad(), 1000, 120);  // off the keys

    const Messages ons { noteOn (1, 36, 100), noteOn (1, 38, 100), noteOn (1, 37, 100), noteOn (1, 40, 100) };
    EXPECT_EQ (synthMessages(), ons);
    EXPECT_EQ (hostMessages(), ons);

    SyntheticMouse::release (pad(), 1000, 120);

    // One note off each, in key order.
    const Messages offs { noteOff (1, 36), noteOff (1, 37), noteOff (1, 38), noteOff (1, 40) };
    EXPECT_EQ (synthMessages(), offs);
    EXPECT_EQ (hostMessages(), offs);

    for (int k = 0; k < PianoPad::keyCount; ++k)
        ASSERT_EQ (pad().keyState[(size_t) k], 0) << "key " << k;
}

TEST_F (KeyboardDrawerTest, PressesThroughTheWindowReachTheKeysOfTheOpenDrawer)
{
    juce::Component window;
    // The closed drawer's top is at 680, so a window 700 high shows just its 20 pixel title bar.
    // The keys cannot be reached until the drawer has been pulled open.
    window.setSize (1191, 700);
    window.addAndMakeVisible (*drawer);
    drawer->setScale (1.0f);

    PeerMouse mouse (window);

    if (! mouse.isAvailable())
        GTEST_SKIP() << "no display";

    // Pull the drawer open by its title bar, then play the first key.
    mouse.press (600, 690);
    // Pressed at 690, the pointer holds the title bar 10 pixels below its top, so moving to 540
    // brings the top to 530. The release then snaps it to the open position, 528.
    mouse.drag (600, 600);
    mouse.drag (600, 540);
    EXPECT_EQ (drawer->getY(), 530);
    mouse.release (600, 540);
    EXPECT_EQ (drawer->getY(), 528);

    // Window x 247 less the pad's left edge 242 is 5. The y adds the open top, the pad's offset of
    // 20 and 120 inside the pad, which is below the black keys, so this is C.
    mouse.press (247, 528 + 20 + 120);
    EXPECT_EQ (synthMessages(), Messages ({ noteOn (1, 36, 100) }));
    mouse.release (247, 528 + 20 + 120);
    EXPECT_EQ (synthMessages(), Messages ({ noteOff (1, 36) }));

    // The fixture owns the drawer while the window is local, so the drawer is detached before the
    // window goes. Removing a child does not delete it.
    window.removeChildComponent (drawer.get());
}

// x 835 is just right of G#, which ends at 700 + 116 + 16 = 832, so it hits A, and 70 + 57 = 127
// is the highest valid note. Key 60 lights up although its note is not sent, and the release
// clears it without a note off.
TEST_F (KeyboardDrawerTest, NotesAboveTheMidiRangeAreNeverSent)
{
    state().editorPrefs.lowestNote = 70;

    SyntheticMouse::press (pad(), 875, 50);   // key 60: note 130
    SyntheticMouse::drag (pad(), 835, 50);    // key 57 (A): note 127
    EXPECT_EQ (pad().keyState[60], 127);
    EXPECT_EQ (synthMessages(), Messages ({ noteOn (1, 127, 100) }));

    SyntheticMouse::release (pad(), 835, 50);
    EXPECT_EQ (synthMessages(), Messages ({ noteOff (1, 127) }));
    EXPECT_EQ (hostMessages(), Messages ({ noteOn (1, 127, 100), noteOff (1, 127) }));
    EXPECT_EQ (pad().keyState[60], 0);
}

TEST_F (KeyboardDrawerTest, WithTheSynthesizerOutputClosedNotesStillReachTheHost)
{
    // Port 0 leaves the output closed; the assertion confirms this before the test relies on it.
    state().ports.midiOut->openPort (0);
    ASSERT_FALSE (state().ports.midiOut->isOpen);

    SyntheticMouse::press (pad(), 5, 120);
    SyntheticMouse::release (pad(), 5, 120);

    EXPECT_TRUE (synthMessages().empty());
    EXPECT_EQ (hostMessages(), Messages ({ noteOn (1, 36, 100), noteOff (1, 36) }));
}

//==============================================================================
// Received notes.

TEST_F (KeyboardDrawerTest, ReceivedNotesShowKeysWithoutSendingAnything)
{
    // The first argument is a key index, not a note number: 24 is the third C. The velocity is
    // brought into 5 to 127 before it is stored, so 1 becomes 5 and 300 becomes 127.
    pad().showKeyDown (24, 100);
    EXPECT_EQ (pad().keyState[24], 100);

    pad().showKeyDown (24, 30);      // already down: keeps its state
    EXPECT_EQ (pad().keyState[24], 100);

    pad().showKeyDown (25, 1);       // a soft note is still shown
    EXPECT_EQ (pad().keyState[25], 5);
    EXPECT_TRUE (pad().looksDown (25));

    pad().showKeyDown (26, 300);
    EXPECT_EQ (pad().keyState[26], 127);

    pad().showKeyDown (100, 64);     // beyond the drawn keys, still remembered
    EXPECT_EQ (pad().keyState[100], 64);

    // Outside the keys: a note below the lowest, or far above.
    const auto before = pad().keyState;
    // The whole table is compared afterwards, so a write that landed on some other key would show
    // as well.
    pad().showKeyDown (-12, 100);
    pad().showKeyDown (128, 100);
    pad().showKeyUp (-1);
    pad().showKeyUp (128);
    EXPECT_EQ (pad().keyState, before);

    pad().showKeyUp (24);
    EXPECT_EQ (pad().keyState[24], 0);

    EXPECT_TRUE (synthMessages().empty());
    EXPECT_TRUE (hostMessages().empty());
}

// A lit key counts as held, so the press sends nothing and the state stays 80. The release goes by
// which keys are lit, not by which the pointer pressed: key 12 was never touched, yet it goes dark
// and gets a note off for 36 + 12 = 48.
TEST_F (KeyboardDrawerTest, PressOnAKeyShownFromAReceivedNoteSendsNoNoteOnButTheReleaseSendsItsNoteOff)
{
    pad().showKeyDown (0, 80);       // note 36 from elsewhere
    pad().showKeyDown (12, 90);      // note 48, not touched here

    SyntheticMouse::press (pad(), 5, 120);
    EXPECT_TRUE (synthMessages().empty());
    EXPECT_EQ (pad().keyState[0], 80);

    SyntheticMouse::release (pad(), 5, 120);
    EXPECT_EQ (synthMessages(), Messages ({ noteOff (1, 36), noteOff (1, 48) }));
    EXPECT_EQ (pad().keyState[0], 0);
    EXPECT_EQ (pad().keyState[12], 0);
}

/** A key picture as the pad shows it: over its black ground. */
juce::Image overBlack (const juce::Image& picture)
{
    // Any see-through part of the picture then takes the same black as on the pad, so the pixels
    // can be compared directly.
    juce::Image result (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
    juce::Graphics g (result);
    g.fillAll (juce::Colours::black);
    g.drawImageAt (picture, 0, 0);
    return result;
}

TEST_F (KeyboardDrawerTest, KeysDownAreDrawnWithTheirDownPictures)
{
    const auto whiteUp = overBlack (pad().whiteUpPicture);
    const auto whiteDown = overBlack (pad().whiteDownPicture);
    const auto blackUp = overBlack (pad().blackUpPicture);
    const auto blackDown = overBlack (pad().blackDownPicture);

    // The left part of C (clear of C#'s shade; the pad is a pixel shorter than a white key)
    // and all of C#.
    const juce::Rectangle<int> clearOfShade (0, 0, 11, 151);
    const juce::Rectangle<int> wholeBlack (0, 0, 16, 100);

    // Shows first that the probe can tell the up picture from the down one; without that the later
    // checks would prove little.
    auto shown = PictureProbe::render (pad());
    ASSERT_TRUE (PictureProbe::showsPicture (shown, { 0, 0 }, whiteUp, clearOfShade));
    ASSERT_FALSE (PictureProbe::showsPicture (shown, { 0, 0 }, whiteDown, clearOfShade));
    ASSERT_TRUE (PictureProbe::showsPicture (shown, { 15, 0 }, blackUp, wholeBlack));

    // Velocities 1 and 64 both bring the down picture, so it depends on the key being down and not
    // on how hard it was struck. Key 13, the C# at 190, is left up for the last check.
    pad().showKeyDown (0, 1);
    pad().showKeyDown (1, 64);
    shown = PictureProbe::render (pad());
    EXPECT_TRUE (PictureProbe::showsPicture (shown, { 0, 0 }, whiteDown, clearOfShade));
    EXPECT_TRUE (PictureProbe::showsPicture (shown, { 15, 0 }, blackDown, wholeBlack));

    // The black key lies over the white one where they overlap.
    EXPECT_TRUE (PictureProbe::showsPicture (shown, { 175 + 15, 0 }, blackUp, wholeBlack));
}

//==============================================================================
// Velocity bar.

struct VelocityRow
{
    int y;
    int velocity;
};

std::ostream& operator<< (std::ostream& out, const VelocityRow& row)
{
    return out << "y " << row.y;
}

class KeyboardDrawerVelocity : public KeyboardDrawerTest,
                               public ::testing::WithParamInterface<VelocityRow> {};

// The value is 127 less the pointer's y, held to 0 to 127. It comes from where the pointer is, not
// from how far it has moved since the press at 60: y 16 gives 127 - 16 = 111.
TEST_P (KeyboardDrawerVelocity, DragSetsOneStepPerPixelFromTheTopEdge)
{
    SyntheticMouse::press (bar(), 5, 60);
    SyntheticMouse::drag (bar(), 5, (float) GetParam().y);

    EXPECT_EQ (bar().value, GetParam().velocity);
    EXPECT_EQ (state().editorPrefs.velocity, GetParam().velocity);
}

// The bar is 120 pixels high, so its last row, 119, gives 8. Lower values need the drag to go on
// below the bar, reaching 0 at y 127.
INSTANTIATE_TEST_SUITE_P (Positions, KeyboardDrawerVelocity, ::testing::Values (
    VelocityRow { 0, 127 }, VelocityRow { -30, 127 }, VelocityRow { 16, 111 }, VelocityRow { 60, 67 },
    VelocityRow { 126, 1 }, VelocityRow { 127, 0 }, VelocityRow { 400, 0 }));

// The press alone decides: its x must be less than 40 times the scale, so at 1.5 the limit is 60,
// which refuses 60 and accepts 59. No release is sent in between, so the refused press at 60 also
// shows that the earlier arming does not carry over.
TEST_F (KeyboardDrawerTest, VelocityDragArmsOnlyOnTheBarsLeftPart)
{
    SyntheticMouse::press (bar(), 40, 60);
    SyntheticMouse::drag (bar(), 5, 16);
    EXPECT_EQ (bar().value, 100);

    SyntheticMouse::press (bar(), 39, 60);
    SyntheticMouse::drag (bar(), 45, 16);   // armed by the press, wherever it goes
    EXPECT_EQ (bar().value, 111);

    drawer->setScale (1.5f);
    SyntheticMouse::press (bar(), 60, 60);
    SyntheticMouse::drag (bar(), 5, 0);
    EXPECT_EQ (bar().value, 111);

    SyntheticMouse::press (bar(), 59, 60);
    SyntheticMouse::drag (bar(), 5, 0);
    EXPECT_EQ (bar().value, 127);
}

TEST_F (KeyboardDrawerTest, SetVelocityClampsAndLeavesTheControllerAloneWhenUnchanged)
{
    bar().setVelocity (500);
    EXPECT_EQ (bar().value, 127);
    EXPECT_EQ (state().editorPrefs.velocity, 127);

    bar().setVelocity (-4);
    EXPECT_EQ (bar().value, 0);
    EXPECT_EQ (state().editorPrefs.velocity, 0);

    // The preference is changed behind the bar's back while the bar still holds 0. Setting 0 again
    // is no change for the bar, so it writes nothing and 55 survives.
    state().editorPrefs.velocity = 55;
    bar().setVelocity (0);
    EXPECT_EQ (state().editorPrefs.velocity, 55);

    EXPECT_EQ (bar().valueArea(), juce::Rectangle<int> (0, 16, 60, 102));
}

TEST_F (KeyboardDrawerTest, NotesTakeTheVelocitySetOnTheBar)
{
    // Leaves the bar at 127 - 37 = 90, which the next note on has to carry.
    SyntheticMouse::press (bar(), 5, 0);
    SyntheticMouse::drag (bar(), 5, 37);
    ASSERT_EQ (bar().value, 90);

    SyntheticMouse::press (pad(), 5, 120);
    EXPECT_EQ (synthMessages(), Messages ({ noteOn (1, 36, 90) }));
    SyntheticMouse::release (pad(), 5, 120);
}

TEST_F (KeyboardDrawerTest, VelocityBarLightsFromTheBottomUpToTheValue)
{
    // The cover hides the unlit part from y 16 downwards and is (127 - value) x 103 / 127 pixels
    // high. At 0 it reaches 119 and hides both sampled points; at 127 it has no height, so y 30 is
    // lit.
    const juce::Colour cover (0xff101010);

    bar().setVelocity (0);
    auto shown = PictureProbe::render (bar());
    EXPECT_EQ (shown.getPixelAt (7, 30), cover);
    EXPECT_EQ (shown.getPixelAt (7, 110), cover);

    bar().setVelocity (64);   // the cover reaches down to 16 + 63 x 103 / 127 = 67.1
    shown = PictureProbe::render (bar());
    EXPECT_EQ (shown.getPixelAt (7, 30), cover);
    EXPECT_EQ (shown.getPixelAt (7, 65), cover);
    EXPECT_NE (shown.getPixelAt (7, 70), cover);
    EXPECT_NE (shown.getPixelAt (7, 110), cover);

    bar().setVelocity (127);
    shown = PictureProbe::render (bar());
    EXPECT_NE (shown.getPixelAt (7, 30), cover);
}

//==============================================================================
// Pulling the drawer.

struct SnapRow
{
    float scale;
    int releasedAt;
    int settlesAt;
};

std::ostream& operator<< (std::ostream& out, const SnapRow& row)
{
    return out << "scale " << row.scale << " top " << row.releasedAt;
}

class KeyboardDrawerSnap : public KeyboardDrawerTest,
                           public ::testing::WithParamInterface<SnapRow> {};

// Each resting place catches tops up to half a drawer height above it, 86 pixels at scale 1. A top
// greater than 680 - 86 = 594 closes, one greater than 528 - 86 = 442 settles at 528, and 442 or
// less stays put.
TEST_P (KeyboardDrawerSnap, ReleaseSnapsClosedOrOpenOrLeavesItHigh)
{
    const auto& row = GetParam();
    drawer->setScale (row.scale);
    // Attached after the rescale, so it counts what the pull causes: one change for press, drag
    // and release together.
    ChangeRecorder recorder (*drawer);

    pullTitleTo (row.releasedAt);
    ASSERT_EQ (drawer->getY(), row.releasedAt);
    SyntheticMouse::release (*drawer, 500, 10);

    EXPECT_EQ (drawer->getY(), row.settlesAt);
    EXPECT_EQ (drawer->getX(), 0);
    EXPECT_EQ (recorder.take().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P (Tops, KeyboardDrawerSnap, ::testing::Values (
    SnapRow { 1.0f, 595, 680 }, SnapRow { 1.0f, 594, 528 }, SnapRow { 1.0f, 443, 528 },
    SnapRow { 1.0f, 442, 442 }, SnapRow { 1.0f, 23, 23 }, SnapRow { 1.0f, 680, 680 },
    // closed 1020, open 792, half 129
    SnapRow { 1.5f, 892, 1020 }, SnapRow { 1.5f, 891, 792 }, SnapRow { 1.5f, 664, 792 },
    SnapRow { 1.5f, 663, 663 }));

// The limits hold the drawer's top edge while the pointer goes on past them. The height check
// shows that the drawer is moved, not stretched.
TEST_F (KeyboardDrawerTest, PullStopsAtTheClosedPositionAndBelowTheCommandBar)
{
    pullTitleTo (900);
    EXPECT_EQ (drawer->getY(), 680);

    pullTitleTo (-200);
    EXPECT_EQ (drawer->getY(), 23);
    EXPECT_EQ (drawer->getHeight(), 172);
    SyntheticMouse::release (*drawer, 500, 10);

    // The command bar keeps its 23 pixels at every scale, and so does the limit.
    drawer->setScale (1.5f);
    pullTitleTo (-200);
    EXPECT_EQ (drawer->getY(), 23);
    // The closed position does follow the scale: 680 x 1.5 = 1020.
    pullTitleTo (5000);
    EXPECT_EQ (drawer->getY(), 1020);
}

TEST_F (KeyboardDrawerTest, OnlyTheTitleBarPullsButEveryReleaseSnapsAndReports)
{
    ChangeRecorder recorder (*drawer);
    // Placed directly, without a pull. 600 is past the closing limit of 594, so the release below
    // closes the drawer even though its press armed no drag.
    drawer->setTopLeftPosition (0, 600);

    SyntheticMouse::press (*drawer, 500, 20);     // just below the title bar
    SyntheticMouse::drag (*drawer, 500, -200);
    EXPECT_EQ (drawer->getY(), 600);
    EXPECT_FALSE (drawer->dragArmed);

    SyntheticMouse::release (*drawer, 500, -200);
    EXPECT_EQ (drawer->getY(), 680);
    EXPECT_EQ (recorder.take().size(), 1u);

    drawer->setScale (2.0f);
    // The title bar is 20 pixels times the scale, so at 2.0 row 39 is its last one.
    SyntheticMouse::press (*drawer, 500, 39);
    EXPECT_TRUE (drawer->dragArmed);
    EXPECT_EQ (drawer->pressY, 39);
}

// The cursor changes at the same edge that decides whether a press arms a pull: row 19 is title
// bar, row 20 is not. Each check of the drawer's cursor comes after a move, which is what updates
// it.
TEST_F (KeyboardDrawerTest, TitleBarShowsTheResizeCursor)
{
    SyntheticMouse::move (*drawer, 300, 19);
    EXPECT_EQ (drawer->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

    SyntheticMouse::move (*drawer, 300, 20);
    EXPECT_EQ (drawer->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    EXPECT_EQ (pad().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

// A higher child index is nearer the front. Both components are always on top, and among those the
// latest one added or raised leads, so the dialog starts in front. The press at y 60 is below the
// title bar, so coming to the front does not depend on arming a pull.
TEST_F (KeyboardDrawerTest, PressAndRescaleBringTheDrawerInFrontOfDialogs)
{
    juce::Component editor;
    editor.setSize (1191, 700);
    editor.addAndMakeVisible (*drawer);

    juce::Component dialog;
    dialog.setAlwaysOnTop (true);
    editor.addAndMakeVisible (dialog);
    ASSERT_LT (editor.getIndexOfChildComponent (drawer.get()), editor.getIndexOfChildComponent (&dialog));

    SyntheticMouse::press (*drawer, 500, 60);
    EXPECT_GT (editor.getIndexOfChildComponent (drawer.get()), editor.getIndexOfChildComponent (&dialog));
    SyntheticMouse::release (*drawer, 500, 60);

    dialog.toFront (false);
    ASSERT_LT (editor.getIndexOfChildComponent (drawer.get()), editor.getIndexOfChildComponent (&dialog));
    drawer->setScale (1.0f);
    EXPECT_GT (editor.getIndexOfChildComponent (drawer.get()), editor.getIndexOfChildComponent (&dialog));
    EXPECT_TRUE (drawer->isAlwaysOnTop());

    // Detaches both without deleting them: the dialog is a local and the drawer belongs to the
    // fixture.
    editor.removeAllChildren();
}
}

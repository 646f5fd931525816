/*
 * Checks the pitch and modulation wheels as separate components, without the drawer around them.
 * Mouse drags, mouse wheel steps and direct setValue() calls move a wheel, and the tests compare
 * its value, its film strip frame and the MIDI bytes sent. Pitch bends go to both the synthesizer
 * and the host, while modulation goes to the synthesizer alone. The two readers empty what they
 * return, so a test that wants to look at one action has to read off the messages of the actions
 * before it.
 */
#include "core/controller/MidiCntrState.h"
#include "core/ports/MIDI_OUT_Control.h"
#include "editor/keyboard/WheelCnt.h"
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

// A bend is a 14-bit number sent low seven bits first. A wheel value v goes out as v x 128, so the
// low byte is 0 and the high byte is v itself: the centre, 64 x 128 = 8192, gives 0 and 64.
Bytes bend (int channel, int value)
{
    return { (juce::uint8) (0xE0 + channel - 1), (juce::uint8) (value & 0x7F), (juce::uint8) (value >> 7) };
}

// The fixed 1 is the MIDI controller number for modulation. The value is not masked, so it must
// already lie in 0 to 127.
Bytes modulation (int channel, int value)
{
    return { (juce::uint8) (0xB0 + channel - 1), 1, (juce::uint8) value };
}

/** Both wheels on a controller wired to the simulated synthesizer, as the drawer places them. */
class WheelCntTest : public ::testing::Test
{
protected:
    WheelCntTest()
    {
        XErrorGuard::install();
        // Both wheels are already built when this body runs. Building them queues nothing for the
        // host, so setting the clock here is early enough.
        state().hostRouting.millisecondCounter = &stillClock;
        pitch.setPosition (110);
        mod.setPosition (170);
    }

    MidiCntrState& state() { return rig.controller(); }

    // Drains the host queue, copying the bytes because the metadata points into a buffer that ends
    // with the call.
    Messages hostMessages()
    {
        juce::MidiBuffer taken;
        taken.ensureSize ((size_t) HostMidiQueue::largestTakeBytes);
        state().hostRouting.hostMidi.takeInto (taken, (size_t) HostMidiQueue::largestTakeBytes, state().hostRouting.millisecondCounter());
        Messages result;

        for (const auto metadata : taken)
            result.emplace_back (metadata.data, metadata.data + metadata.numBytes);

        return result;
    }

    Messages synthMessages()
    {
        auto result = rig.synth.received();
        rig.synth.clearReceived();
        return result;
    }

    /** Presses at y 56, then drags one pixel at a time to `toY`. */
    void dragPixelByPixel (WheelCnt& wheel, int toY)
    {
        const int fromY = 56;
        SyntheticMouse::press (wheel, 15, (float) fromY);
        const int step = toY < fromY ? -1 : 1;

        // The loop stops one step past `toY`, so `toY` itself is included: 56 to 36 gives 20
        // drags. With `toY` at 56 the loop starts at its own end and sends none.
        for (int y = fromY + step; y != toY + step; y += step)
            SyntheticMouse::drag (wheel, 15, (float) y);
    }

    // Has to stay above the wheels: their initialisers call state(), which needs the rig to exist,
    // and members are built in the order declared.
    SynthRig rig;
    WheelCnt pitch { state(), 64, true };
    WheelCnt mod { state(), 0, false };
};

//==============================================================================
TEST_F (WheelCntTest, StartsAtItsInitialValueWithoutSendingAndPlacesItself)
{
    EXPECT_EQ (pitch.value, 64.0f);
    EXPECT_EQ (pitch.frame, 17);
    EXPECT_EQ (mod.value, 0.0f);
    EXPECT_EQ (mod.frame, 0);
    EXPECT_FLOAT_EQ (pitch.scale, 1.0f);
    EXPECT_EQ (pitch.lowest, 0.0f);
    EXPECT_EQ (pitch.highest, 127.0f);
    EXPECT_EQ (pitch.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    EXPECT_EQ (pitch.getBounds(), juce::Rectangle<int> (110, 45, 31, 112));
    EXPECT_EQ (mod.getBounds(), juce::Rectangle<int> (170, 45, 31, 112));

    // Initial values are held to the range as well: 300 becomes 127 on the last frame, -5 becomes
    // 0.
    WheelCnt high (state(), 300, false);
    WheelCnt low (state(), -5, true);
    EXPECT_EQ (high.value, 127.0f);
    EXPECT_EQ (high.frame, 34);
    EXPECT_EQ (low.value, 0.0f);

    EXPECT_TRUE (synthMessages().empty());
    EXPECT_TRUE (hostMessages().empty());
}

struct ScaleRow
{
    float scale;
    juce::Rectangle<int> pitchBounds;
    juce::Rectangle<int> modBounds;
};

std::ostream& operator<< (std::ostream& out, const ScaleRow& row)
{
    return out << "scale " << row.scale;
}

class WheelCntScale : public WheelCntTest,
                      public ::testing::WithParamInterface<ScaleRow> {};

// Each of the four numbers is scaled and truncated separately. At 0.38 the pitch wheel's left edge
// 110 gives 41.8, so 41, and its height 112 gives 42.56, so 42.
TEST_P (WheelCntScale, BoundsAreTheUnscaledOnesTimesTheScaleTruncated)
{
    pitch.setScale (GetParam().scale);
    mod.setScale (GetParam().scale);

    EXPECT_EQ (pitch.getBounds(), GetParam().pitchBounds);
    EXPECT_EQ (mod.getBounds(), GetParam().modBounds);
}

INSTANTIATE_TEST_SUITE_P (EditorZooms, WheelCntScale, ::testing::Values (
    ScaleRow { 1.0f, { 110, 45, 31, 112 }, { 170, 45, 31, 112 } },
    ScaleRow { 1.5f, { 165, 67, 46, 168 }, { 255, 67, 46, 168 } },
    ScaleRow { 0.38f, { 41, 17, 11, 42 }, { 64, 17, 11, 42 } }));

//==============================================================================
struct FrameRow
{
    int value;
    int frame;
};

std::ostream& operator<< (std::ostream& out, const FrameRow& row)
{
    return out << "value " << row.value;
}

class WheelCntFrame : public WheelCntTest,
                      public ::testing::WithParamInterface<FrameRow> {};

TEST_P (WheelCntFrame, ValuePicksTheFilmStripFrame)
{
    mod.setValue (GetParam().value, false);
    EXPECT_EQ (mod.frame, GetParam().frame);
}

// The rows fit value x 34 / 127 with the fraction dropped: 63 gives 16.87 and stays on frame 16,
// 64 gives 17.13 and moves to 17. A value of 200 is held to 127 first.
INSTANTIATE_TEST_SUITE_P (Values, WheelCntFrame, ::testing::Values (
    FrameRow { 0, 0 }, FrameRow { 4, 1 }, FrameRow { 63, 16 }, FrameRow { 64, 17 },
    FrameRow { 126, 33 }, FrameRow { 127, 34 }, FrameRow { 200, 34 }));

// There are fewer frames than values, so neighbouring values share a frame or differ by one.
// Starting at 0, rising by at most one and ending on the last frame means that no frame is
// skipped.
TEST (WheelCntFrames, EveryValueHasAFrameOfTheStripInOrder)
{
    int previous = 0;

    for (int v = 0; v <= 127; ++v)
    {
        const int frame = WheelCnt::frameFor ((float) v);
        ASSERT_GE (frame, previous) << "value " << v;
        ASSERT_LE (frame, previous + 1) << "value " << v;
        previous = frame;
    }

    EXPECT_EQ (previous, WheelCnt::frameCount - 1);
}

TEST_F (WheelCntTest, DrawsTheFrameOfItsValue)
{
    // Taken from the pitch wheel but compared with the modulation wheel's drawing, so the two must
    // show the same strip.
    const auto strip = pitch.stripPicture;
    ASSERT_EQ (strip.getWidth(), 1888);
    ASSERT_EQ (strip.getHeight(), 200);

    const auto expected = [&strip] (int frame)
    {
        juce::Image image (juce::Image::ARGB, 31, 112, true);
        juce::Graphics g (image);
        // Frames start every 54 pixels, so frame 17 starts at 918. A piece 55 x 200 is shrunk to
        // the wheel's 31 x 112.
        g.drawImage (strip, 0, 0, 31, 112, frame * 54, 0, 55, 200);
        return image;
    };

    const juce::Rectangle<int> whole (0, 0, 31, 112);
    // If frames 0 and 17 looked alike, the comparisons below could pass on the wrong frame.
    ASSERT_FALSE (PictureProbe::showsPicture (expected (0), {}, expected (17), whole));

    for (const int v : { 0, 64, 127 })
    {
        mod.setValue (v, false);
        EXPECT_TRUE (PictureProbe::showsPicture (PictureProbe::render (mod), {}, expected (mod.frame), whole))
            << "value " << v;
    }
}

//==============================================================================
// The pitch wheel.

TEST_F (WheelCntTest, PitchWheelDragSendsOneBendPerPixelAndReturnsToTheCentre)
{
    dragPixelByPixel (pitch, 36);   // 20 pixels up

    Messages expected;

    // One pixel up adds 1, so the 20 drags from 64 give 65 to 84, each with its own message.
    for (int v = 65; v <= 84; ++v)
        expected.push_back (bend (1, v * 128));

    EXPECT_EQ (pitch.value, 84.0f);
    EXPECT_EQ (synthMessages(), expected);
    EXPECT_EQ (hostMessages(), expected);
    EXPECT_EQ (expected.front(), bend (1, 8320));
    EXPECT_EQ (expected.back(), bend (1, 10752));

    // The return to the centre is a single message, with no values in between.
    SyntheticMouse::release (pitch, 15, 36);
    EXPECT_EQ (pitch.value, 64.0f);
    EXPECT_EQ (pitch.frame, 17);
    EXPECT_EQ (synthMessages(), Messages ({ bend (1, 8192) }));
    EXPECT_EQ (hostMessages(), Messages ({ bend (1, 8192) }));
}

// Messages follow mouse events, not pixels. The top of the wheel is 127 x 128 = 16256, a little
// short of the largest 14-bit bend, 16383.
TEST_F (WheelCntTest, PitchWheelFollowsAJumpingPointerAndStaysInRange)
{
    state().ports.channel = 5;
    SyntheticMouse::press (pitch, 15, 50);
    SyntheticMouse::drag (pitch, 15, 30);       // a jump of 20 pixels: one message
    SyntheticMouse::drag (pitch, 15, -200);     // far above: the top
    SyntheticMouse::drag (pitch, 15, -300);     // further: nothing more
    SyntheticMouse::drag (pitch, 15, 500);      // far below: the bottom

    EXPECT_EQ (synthMessages(), Messages ({ bend (5, 84 * 128), bend (5, 16256), bend (5, 0) }));
    EXPECT_EQ (pitch.value, 0.0f);

    SyntheticMouse::release (pitch, 15, 500);
    EXPECT_EQ (synthMessages(), Messages ({ bend (5, 8192) }));
}

TEST_F (WheelCntTest, ReleaseAtTheCentreSendsNothing)
{
    SyntheticMouse::press (pitch, 15, 50);
    SyntheticMouse::drag (pitch, 15, 45);
    SyntheticMouse::drag (pitch, 15, 50);   // back to 64 by hand
    // Called just to discard the drag's messages, so the checks below see the release alone.
    synthMessages();
    hostMessages();

    SyntheticMouse::release (pitch, 15, 50);
    EXPECT_TRUE (synthMessages().empty());
    EXPECT_TRUE (hostMessages().empty());

    SyntheticMouse::press (pitch, 15, 50);
    SyntheticMouse::release (pitch, 15, 50);
    EXPECT_TRUE (synthMessages().empty());
}

TEST_F (WheelCntTest, MouseWheelStepsLeaveThePitchWheelAwayFromTheCentre)
{
    // The size of a vertical step does not matter, only its sign: 0.25 and -0.1 each move the
    // value by 1, so it goes 65, 66, 65.
    SyntheticMouse::wheel (pitch, 0.25f);
    SyntheticMouse::wheel (pitch, 0.25f);
    SyntheticMouse::wheel (pitch, -0.1f);
    SyntheticMouse::wheel (pitch, 0.0f, 1.0f);   // sideways only: nothing

    EXPECT_EQ (pitch.value, 65.0f);
    EXPECT_EQ (synthMessages(), Messages ({ bend (1, 65 * 128), bend (1, 66 * 128), bend (1, 65 * 128) }));

    // Only a drag and release brings it back.
    SyntheticMouse::press (pitch, 15, 50);
    // The pointer has not moved since the press; the release by itself takes the wheel from 65 to
    // 64.
    SyntheticMouse::release (pitch, 15, 50);
    EXPECT_EQ (pitch.value, 64.0f);
    EXPECT_EQ (synthMessages(), Messages ({ bend (1, 8192) }));
}

//==============================================================================
// The modulation wheel.

TEST_F (WheelCntTest, ModulationWheelSendsControllerOneToTheSynthesizerOnlyAndStays)
{
    dragPixelByPixel (mod, 46);   // 10 pixels up

    Messages expected;

    for (int v = 1; v <= 10; ++v)
        expected.push_back (modulation (1, v));

    EXPECT_EQ (synthMessages(), expected);

    SyntheticMouse::release (mod, 15, 46);
    EXPECT_EQ (mod.value, 10.0f);
    EXPECT_TRUE (synthMessages().empty());
    EXPECT_TRUE (hostMessages().empty());

    // A step from 10 to 9 shows that the release left the dragged value in place.
    SyntheticMouse::wheel (mod, -1.0f);
    EXPECT_EQ (synthMessages(), Messages ({ modulation (1, 9) }));
}

// A value that does not change sends nothing. The drag 450 pixels up from 0 stops at 127 and sends
// once; the further drag and the wheel step find the wheel already there.
TEST_F (WheelCntTest, ModulationWheelStopsAtItsEnds)
{
    SyntheticMouse::wheel (mod, -1.0f);   // already at 0
    EXPECT_TRUE (synthMessages().empty());

    state().ports.channel = 16;
    SyntheticMouse::press (mod, 15, 50);
    SyntheticMouse::drag (mod, 15, -400);
    SyntheticMouse::drag (mod, 15, -401);
    SyntheticMouse::wheel (mod, 1.0f);
    EXPECT_EQ (synthMessages(), Messages ({ modulation (16, 127) }));
    EXPECT_EQ (mod.frame, 34);
}

struct ChannelRow
{
    int channel;
    bool portOpen;
    // What the synthesizer should have received; empty means silence.
    Messages sent;
};

std::ostream& operator<< (std::ostream& out, const ChannelRow& row)
{
    return out << "channel " << row.channel << (row.portOpen ? " open" : " closed");
}

class WheelCntModChannel : public WheelCntTest,
                           public ::testing::WithParamInterface<ChannelRow> {};

// Channel and port decide whether the message leaves, not whether the wheel moves: the value
// becomes 33 in each row, even on channel 17, which MIDI does not have.
TEST_P (WheelCntModChannel, SendsOnlyThroughAnOpenPortOnAMidiChannel)
{
    const auto& row = GetParam();
    state().ports.channel = row.channel;

    if (! row.portOpen)
        state().ports.midiOut->openPort (0);

    mod.setValue (33, true);

    EXPECT_EQ (synthMessages(), row.sent);
    EXPECT_EQ (mod.value, 33.0f);
}

INSTANTIATE_TEST_SUITE_P (Channels, WheelCntModChannel, ::testing::Values (
    ChannelRow { 1, true, { modulation (1, 33) } },
    ChannelRow { 16, true, { modulation (16, 33) } },
    ChannelRow { 17, true, {} },
    ChannelRow { 1, false, {} }));

// The host's copy does not depend on the synthesizer's port: 100 x 128 = 12800 still arrives.
TEST_F (WheelCntTest, WithTheOutputClosedThePitchBendStillReachesTheHost)
{
    state().ports.midiOut->openPort (0);
    pitch.setValue (100, true);

    EXPECT_TRUE (synthMessages().empty());
    EXPECT_EQ (hostMessages(), Messages ({ bend (1, 12800) }));
}

//==============================================================================
// Shown from received messages.

TEST_F (WheelCntTest, ReceivedValuesMoveThePictureButSendNothing)
{
    // With false as second argument the value and frame change but nothing goes out, so a received
    // message is not echoed.
    pitch.setValue (100, false);
    mod.setValue (90, false);
    pitch.setValue (100, false);

    EXPECT_EQ (pitch.value, 100.0f);
    EXPECT_EQ (pitch.frame, 26);
    EXPECT_EQ (mod.value, 90.0f);
    EXPECT_EQ (mod.frame, 24);
    EXPECT_TRUE (synthMessages().empty());
    EXPECT_TRUE (hostMessages().empty());

    // A drag starts from what is shown.
    SyntheticMouse::press (mod, 15, 50);
    // One pixel up from the shown 90 gives 91. Had the wheel kept a drag value of its own from
    // before, the message would carry 1.
    SyntheticMouse::drag (mod, 15, 49);
    EXPECT_EQ (synthMessages(), Messages ({ modulation (1, 91) }));
}
}

/*
 * Checks how an NRPN number and value become controller messages and how a reader turns them back.
 * A whole form sends controllers 99 and 98 for the number, then 6 and 38 for the value; shorter
 * extents leave out what the receiver already holds. The reader keeps the number between forms, so
 * a shorter form makes sense after a whole one has gone before. Program selection and the list of
 * controllers held back are checked beside it.
 */
#include <gtest/gtest.h>

#include "core/protocol/NrpnForm.h"

#include <vector>

namespace
{
using Bytes = std::vector<int>;

/** The form's messages fed to a reader as the synthesizer's controllers arrive. */
std::vector<std::pair<int, int>> readBack (NrpnForm::Reader& reader, const juce::uint8* bytes, int size)
{
    std::vector<std::pair<int, int>> values;

    // Three bytes make one controller message. The status byte is skipped, so the reader knows
    // nothing of channels; take answers true at controller 38, which completes a value.
    for (int i = 0; i + 2 < size; i += 3)
        if (reader.take (bytes[i + 1], bytes[i + 2]))
            values.emplace_back (reader.nrpn(), reader.value());

    return values;
}
}

TEST (NrpnForm, FormsReadBackWhatTheyWrite)
{
    struct Case { int channel, nrpn, value; Bytes whole; };
    // Numbers and values are split into seven-bit halves: 388 is 3 * 128 + 4, so 99 carries 3 and
    // 98 carries 4.
    const Case cases[] = {
        { 1, 0, 64, { 0xB0, 99, 0, 0xB0, 98, 0, 0xB0, 6, 0, 0xB0, 38, 64 } },
        { 3, 388, 3, { 0xB2, 99, 3, 0xB2, 98, 4, 0xB2, 6, 0, 0xB2, 38, 3 } },
        { 16, 16383, 16383, { 0xBF, 99, 127, 0xBF, 98, 127, 0xBF, 6, 127, 0xBF, 38, 127 } },
    };

    for (const auto& c : cases)
    {
        juce::uint8 out[NrpnForm::largestFormBytes] {};
        const int size = NrpnForm::write (c.channel, c.nrpn, c.value, NrpnForm::Extent::whole, out);
        EXPECT_EQ (Bytes (out, out + size), c.whole);

        NrpnForm::Reader reader;
        EXPECT_EQ (readBack (reader, out, size), (std::vector<std::pair<int, int>> { { c.nrpn, c.value } }));

        // A trimmed form sets the new value under the number the reader already has.
        const int trimmed = NrpnForm::write (c.channel, c.nrpn, c.value ^ 0x81, NrpnForm::Extent::value, out);
        EXPECT_EQ (trimmed, 6);
        // Flipping 0x81 changes both halves of the value: 64 becomes 193, sent as 1 and 65.
        EXPECT_EQ (readBack (reader, out, trimmed), (std::vector<std::pair<int, int>> { { c.nrpn, (c.value ^ 0x81) & 0x3FFF } }));
        EXPECT_EQ (NrpnForm::write (c.channel, c.nrpn, c.value, NrpnForm::Extent::valueLsb, out), 3);
        EXPECT_EQ (Bytes (out, out + 3), (Bytes { c.whole[0], 38, c.value & 0x7F }));
    }
}

TEST (NrpnForm, AReaderStartsAndForgetsWithNoNumberSelected)
{
    NrpnForm::Reader reader;
    EXPECT_FALSE (reader.take (7, 100));
    // Controller 38 completes a value even before a number was chosen. The number then reads
    // 32895, above the highest real one, 16383, so it matches no parameter.
    EXPECT_TRUE (reader.take (38, 5));
    EXPECT_EQ (reader.nrpn(), 255 * 128 + 255);

    reader.take (99, 1);
    reader.take (98, 2);
    ASSERT_EQ (reader.nrpn(), 130);
    reader.forgetNumber();
    EXPECT_EQ (reader.nrpn(), 255 * 128 + 255);
}

TEST (NrpnForm, ProgramSelectionIsBankSelectThenProgramChange)
{
    juce::uint8 out[NrpnForm::programSelectionBytes] {};
    // The bank goes first because a program change picks from the bank selected at that moment.
    ASSERT_EQ (NrpnForm::writeProgramSelection (10, 3, 127, out), 5);
    EXPECT_EQ (Bytes (out, out + 5), (Bytes { 0xB9, 32, 3, 0xC9, 127 }));
}

TEST (NrpnForm, OnlyBankSelectAndTheFormsControllersAreHeldBack)
{
    for (int number = 0; number < 128; ++number)
    {
        const bool form = number == 6 || number == 38 || number == 98 || number == 99;
        EXPECT_EQ (NrpnForm::isNrpnController (number), form) << number;
        EXPECT_EQ (NrpnForm::isHeldBack (number), form || number == 0 || number == 32) << number;
    }
}

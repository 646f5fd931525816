/*
 * Writes NRPN values and program selections as raw controller bytes, and reassembles received NRPN
 * controllers one at a time in `Reader`, where the value LSB comes last and completes the value.
 */
#include "NrpnForm.h"

namespace
{
int writeController (juce::uint8* out, int channel, int number, int data)
{
    out[0] = (juce::uint8) (0xB0 + juce::jlimit (1, 16, channel) - 1);
    out[1] = (juce::uint8) number;
    out[2] = (juce::uint8) (data & 0x7F);
    return 3;
}
}

int NrpnForm::write (int channel, int nrpn, int value, Extent extent, juce::uint8* out)
{
    int written = 0;

    if (extent == Extent::whole)
    {
        // The writer masks each number to seven bits, so 388 goes out as 3 and then 4.
        written += writeController (out + written, channel, numberMsbController, nrpn >> 7);
        written += writeController (out + written, channel, numberLsbController, nrpn);
    }

    // Leaving out the MSB works only while the receiver still holds the right one: 300 is sent as
    // 2 and 44, and a change to 301 needs just 45.
    if (extent != Extent::valueLsb)
        written += writeController (out + written, channel, valueMsbController, value >> 7);

    return written + writeController (out + written, channel, valueLsbController, value);
}

int NrpnForm::writeProgramSelection (int channel, int bank, int program, juce::uint8* out)
{
    writeController (out, channel, bankLsbController, bank);
    out[3] = (juce::uint8) (0xC0 + juce::jlimit (1, 16, channel) - 1);
    out[4] = (juce::uint8) (program & 0x7F);
    return programSelectionBytes;
}

bool NrpnForm::Reader::take (int number, int data)
{
    const auto byte = (juce::uint8) data;

    switch (number)
    {
        case numberMsbController: rxNrpnMsb = byte; return false;
        case numberLsbController: rxNrpnLsb = byte; return false;
        case valueMsbController:  rxValueMsb = byte; return false;
        case valueLsbController:
            rxValueLsb = byte;
            // With no number selected this yields 255 * 128 + 255 = 32895, beyond any 14-bit
            // number.
            rxNrpn = nrpn();
            rxValue = value();
            return true;
        default:                  return false;
    }
}

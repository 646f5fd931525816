#pragma once

#include <juce_core/juce_core.h>

/** The controller forms the synthesizer speaks: an NRPN value as controllers 99, 98, 6 and 38
    (number MSB and LSB, value MSB and LSB), whole or trimmed to what changed, and a program
    selection as bank select (controller 32) and program change. Also the reading of received
    NRPN forms, and the controllers that carry these forms rather than a performance.

    Pure functions and a plain reader; the writers fill the caller's storage, so the wire's
    thread may use them without allocating. */
namespace NrpnForm
{
constexpr int numberMsbController = 99;
constexpr int numberLsbController = 98;
constexpr int valueMsbController = 6;
constexpr int valueLsbController = 38;
constexpr int bankMsbController = 0;
constexpr int bankLsbController = 32;

/** The synthesizer's global clock-mode parameter. */
constexpr int clockModeNrpn = 388;

/** The largest form: four controller messages. */
constexpr int largestFormBytes = 12;
constexpr int programSelectionBytes = 5;

/** How much of a form is written: all four, the value's two bytes, or its LSB alone. */
enum class Extent { whole, value, valueLsb };

/** Writes the controller messages of `extent` that set `nrpn` to `value` on `channel` (1 .. 16)
    into `out` (room for `largestFormBytes`) and returns their byte count. */
int write (int channel, int nrpn, int value, Extent extent, juce::uint8* out);

/** Writes bank select `bank` and program change `program` on `channel` (1 .. 16) into `out`
    (room for `programSelectionBytes`) and returns the byte count. */
int writeProgramSelection (int channel, int bank, int program, juce::uint8* out);

/** Controllers 6, 38, 98 and 99: they carry NRPN forms. */
constexpr bool isNrpnController (int number)
{
    return number == valueMsbController || number == valueLsbController
        || number == numberLsbController || number == numberMsbController;
}

/** Controllers 0, 6, 32, 38, 98 and 99: bank select and the NRPN form, which the plug-in reads
    itself and never hands on as performance controllers. */
constexpr bool isHeldBack (int number)
{
    return isNrpnController (number) || number == bankMsbController || number == bankLsbController;
}

/** What a receiver has taken of the forms so far, as the synthesizer keeps it: the number's
    two bytes (255 until one arrives) and the value's. A controller 38 completes a value. */
struct Reader
{
    /** Takes controller `number` with `data`; true when it completed a value. Other numbers
        change nothing. */
    bool take (int number, int data);

    /** Back to "no number selected": a value needs a new number before it counts. */
    void forgetNumber() { rxNrpnMsb = rxNrpnLsb = 255; }

    int nrpn() const { return rxNrpnMsb * 128 + rxNrpnLsb; }
    int value() const { return rxValueMsb * 128 + rxValueLsb; }

    /** The last bytes of controllers 99, 98, 6 and 38. */
    juce::uint8 rxNrpnMsb = 255;
    juce::uint8 rxNrpnLsb = 255;
    juce::uint8 rxValueMsb = 0;
    juce::uint8 rxValueLsb = 0;
    /** The number and value a controller 38 completed last. */
    int rxNrpn = 0;
    int rxValue = 0;
};
}

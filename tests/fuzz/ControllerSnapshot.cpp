/*
 * Copies the controller's banks and settings out of a MidiCntrState and compares two such copies,
 * without going back to the state. Full equality builds on banksEqual, while banksEqualExcept
 * looks at the banks alone and leaves out one program.
 */
#include "ControllerSnapshot.h"

#include "core/controller/MidiCntrState.h"

ControllerSnapshot::ControllerSnapshot (const MidiCntrState& state)
    : workingBank (state.bankSet.workingBank->getBankData()),
      editBuffer (state.bankSet.workingBank->getEditBuffer()),
      globals (state.link.globals),
      settings (state.controllerSettings.settings),
      midiBank (state.link.midiBank),
      midiProgram (state.link.midiProgram),
      online (state.link.online)
{
    for (const auto* bank : state.bankSet.bankList)
        banks.add (bank->getBankData());
}

bool ControllerSnapshot::banksEqual (const ControllerSnapshot& other) const
{
    return banks == other.banks && workingBank == other.workingBank;
}

bool ControllerSnapshot::banksEqualExcept (const ControllerSnapshot& other, int bank, int program) const
{
    // The counts must agree before the loop uses one index for both lists. The working bank gets
    // no exception.
    if (banks.size() != other.banks.size() || workingBank != other.workingBank)
        return false;

    for (int b = 0; b < banks.size(); ++b)
    {
        const auto& mine = banks.getReference (b);
        const auto& theirs = other.banks.getReference (b);

        if (mine.size() != theirs.size())
            return false;

        // A bank number outside the list matches no b, so every bank is then compared in full.
        if (b != bank)
        {
            if (mine != theirs)
                return false;

            continue;
        }

        // Compared in two spans around the slot, not byte by byte: fuzzing runs this for
        // every input.
        const auto* a = mine.getRawDataPointer();
        const auto* o = theirs.getRawDataPointer();
        // A program takes 256 bytes: program 2 leaves out bytes 512 to 767. The slot must lie
        // wholly within the bank, as the length after it is an unsigned subtraction.
        const auto slotStart = (size_t) program * 256;
        const auto slotEnd = slotStart + 256;

        if (std::memcmp (a, o, slotStart) != 0 || std::memcmp (a + slotEnd, o + slotEnd, (size_t) mine.size() - slotEnd) != 0)
            return false;
    }

    return true;
}

bool ControllerSnapshot::operator== (const ControllerSnapshot& other) const
{
    return banksEqual (other) && editBuffer == other.editBuffer && globals == other.globals
        && settings == other.settings && midiBank == other.midiBank && midiProgram == other.midiProgram
        && online == other.online;
}

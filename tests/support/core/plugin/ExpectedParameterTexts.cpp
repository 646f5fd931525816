/*
 * Supplies two fixed lists of display texts in which an entry's position is the value it stands
 * for, so inserting or moving one shifts the meaning of those after it. Each list is built on the
 * first call, which makes it usable even before main, and later calls return a reference to the
 * same vector.
 */
#include "ExpectedParameterTexts.h"

const std::vector<const char*>& ExpectedParameterTexts::modulationDestinations()
{
    // Value 0 is "OFF", 9 is "Low Pass" and the last, 47, is "Feedback Gain".
    static const std::vector<const char*> texts {
        "OFF", "Osc 1 Freq", "Osc 2 Freq", "Osc All Freq", "Osc Mix", "Noise Level", "Osc 1 Pulse Width",
        "Osc 2 Pulse Width", "Osc All PW", "Low Pass", "Resonance", "Audio Mod", "VCA Level", "Output Pan",
        "LFO 1 Freq", "LFO 2 Freq", "LFO 3 Freq", "LFO 4 Freq", "LFO All Freq", "LFO 1 Amt", "LFO 2 Amt",
        "LFO 3 Amt", "LFO 4 Amt", "LFO All Amt", "Env 1 Amt", "Env 2 Amt", "Env 3 Amt", "Env All Amounts",
        "Env 1 Attack", "Env 2 Attack", "Env 3 Attack", "Env All Attacks", "Env 1 Decay", "Env 2 Decay",
        "Env 3 Decay", "Env All Decays", "Env 1 Release", "Env 2 Release", "Env 3 Release", "Env All Releases",
        "Mod 1 Amt", "Mod 2 Amt", "Mod 3 Amt", "Mod 4 Amt", "Feedback Vol", "Sub Osc 1", "Sub Osc 2",
        "Feedback Gain"
    };

    return texts;
}

const std::vector<const char*>& ExpectedParameterTexts::categories()
{
    // Category 0 is the unassigned text and category 25 is "Arpeggiator".
    static const std::vector<const char*> texts {
        "- Not Assigned -", "Keys", "Organs", "Strings", "Soft Lead", "Bright Lead", "Res Lead", "Sync",
        "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass", "Brass", "Instruments", "Evolution", "Motion",
        "Synth", "Vox", "Bells", "Harmonics", "Sequence", "Percussion", "Noise", "Sound FX", "Pads", "Arpeggiator"
    };

    return texts;
}

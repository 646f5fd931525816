// The built plug-in, loaded through the VST 2.4 interface exactly as a host loads it.

#include <gtest/gtest.h>

#include "tests/support/common/TestHome.h"
#include "tools/vsthost/VstHost.h"

#if defined(__linux__)
 #include "tools/vsthost/X11EditorWindow.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Sixteen characters, the eight letters and eight spaces: names are compared with their padding,
// so a name that came back trimmed would fail.
const std::string untitled = "Untitled        ";
const std::string bankTag = "ZurodIvuvinBank";
const std::string programTag = "ZurodIvuvinSettings";
const std::string versionText = "Version100";
// The header of 25 bytes, then 128 programs of 256 bytes: 25 + 32768 = 32793.
constexpr size_t bankChunkSize = 32793;
// One program behind its header: 29 + 256 = 285.
constexpr size_t programChunkSize = 285;
// The 15 letters of the bank tag and the 10 of the version text, with no terminating zero between
// or after them.
constexpr size_t bankHeaderSize = 25;
// Four bytes more than the bank's header, as the program tag has 19 letters: 19 + 10 = 29.
constexpr size_t programHeaderSize = 29;
constexpr size_t programSize = 256;
// Counted from the start of a program's 256 bytes, not from the start of the chunk; the name fills
// bytes 184 to 199.
constexpr size_t nameOffset = 184;
constexpr size_t nameLength = 16;

// Takes raw bytes as text, padding included. A range that runs past the end gives an empty string,
// so a chunk that is too short fails the comparison instead of being read out of bounds.
std::string textAt (const std::vector<unsigned char>& bytes, size_t offset, size_t length)
{
    if (bytes.size() < offset + length)
        return {};

    return std::string (bytes.begin() + (std::ptrdiff_t) offset, bytes.begin() + (std::ptrdiff_t) (offset + length));
}

// Overwrites the name inside a chunk without changing the chunk's size. The name is padded with
// spaces or cut to 16 characters; the chunk must already reach 200 bytes past recordOffset, as
// nothing here checks it.
void writeName (std::vector<unsigned char>& chunk, size_t recordOffset, const std::string& name)
{
    std::string padded = name;
    padded.resize (nameLength, ' ');
    std::copy (padded.begin(), padded.end(), chunk.begin() + (std::ptrdiff_t) (recordOffset + nameOffset));
}

// Start of a program's record in a bank chunk, counted from program 0. Program 127 starts at 25 +
// 127 * 256 = 32537, and its record ends exactly at the chunk's end, 32793.
size_t bankRecordOffset (int program)
{
    return bankHeaderSize + (size_t) program * programSize;
}

// Each test gets a newly built fixture, and so a plug-in instance of its own that is loaded and
// opened before the test body and unloaded after it. Names, parameters and the chosen program
// therefore don't carry over in the host object from one test to the next.
class PluginHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the load, so that the plug-in already finds the temporary home when its
        // code first runs.
        useTemporaryHome();
       #if defined(__linux__)
        // Before the plug-in opens its own X connection, should a test open the editor.
        X11EditorWindow::prepareXlib();
       #endif
        // A failed load ends SetUp here and GoogleTest skips the test body, so no test calls into
        // a plug-in that isn't there.
        ASSERT_TRUE (host.load (QUORIX_PLUGIN_PATH)) << host.lastError();
        host.open();
    }

    void TearDown() override
    {
        // GoogleTest runs this even when SetUp failed, so it can be reached without a loaded
        // plug-in.
        host.unload();
    }

    // A snapshot of every slot in index order, so that two of them compare with one equality
    // check.
    std::vector<float> allParameters()
    {
        std::vector<float> values;

        for (int i = 0; i < host.numParams(); ++i)
            values.push_back (host.getParameter (i));

        return values;
    }

    VstHost host;
};

// --- identity ---------------------------------------------------------------------------------

TEST_F (PluginHostTest, IdentityAsTheHostSeesIt)
{
    EXPECT_EQ (host.effectName(), "Mopho x4 Quorix");
    EXPECT_EQ (host.productString(), "Mopho x4 Quorix");
    EXPECT_EQ (host.vendorString(), "Tolvane");
    EXPECT_EQ (host.vendorVersion(), 144);
    EXPECT_EQ (host.version(), 144);
    // CCONST packs the four letters into one integer, the first in the highest byte: 0x5176726B.
    // Hosts find a plug-in again by this number, so a change would cut saved projects off from it.
    EXPECT_EQ (host.uniqueId(), CCONST ('Q', 'v', 'r', 'k'));
    EXPECT_TRUE (host.hasFlag (effFlagsIsSynth));
    EXPECT_TRUE (host.hasFlag (effFlagsProgramChunks));
    EXPECT_TRUE (host.hasFlag (effFlagsHasEditor));
    EXPECT_EQ (host.numInputs(), 2);
    EXPECT_EQ (host.numOutputs(), 2);
    EXPECT_EQ (host.numPrograms(), 128);
    EXPECT_EQ (host.numParams(), 185);
}

TEST_F (PluginHostTest, EveryProgramStartsUntitledAndPaddedToSixteen)
{
    ASSERT_EQ (host.numPrograms(), 128);

    for (int i = 0; i < host.numPrograms(); ++i)
        EXPECT_EQ (host.programNameIndexed (i), untitled) << "program " << i;

    // The last valid index; the next one up, 128, must give an empty name rather than some other
    // program's.
    host.setProgram (127);
    EXPECT_EQ (host.getProgram(), 127);
    EXPECT_EQ (host.programName(), untitled);
    EXPECT_EQ (host.programNameIndexed (128), "");
}

struct CanDoCase
{
    const char* capability;
    // By the VST 2.4 convention 1 means yes, -1 means no and 0 means that the plug-in doesn't know
    // the question.
    VstIntPtr answer;
};

TEST_F (PluginHostTest, AnswersCapabilityQuestions)
{
    const CanDoCase cases[] = {
        { "receiveVstEvents", 1 },    { "receiveVstMidiEvent", 1 }, { "receiveVstMidiEvents", 1 },
        { "sendVstEvents", 1 },       { "sendVstMidiEvent", 1 },    { "sendVstMidiEvents", 1 },
        { "receiveVstTimeInfo", 1 },  { "conformsToWindowRules", 1 }, { "bypass", 1 },
        { "openCloseAnyThread", -1 },
        { "offline", 0 },             { "midiProgramNames", 0 },    { "MPE", 0 },
        { "noRealTime", 0 },          { "plugAsChannelInsert", 0 }, { "", 0 },
    };

    for (const CanDoCase& c : cases)
        EXPECT_EQ (host.canDo (c.capability), c.answer) << c.capability;
}

TEST_F (PluginHostTest, FrameworkAnswersItsOwnExtensionQuestions)
{
    // The framework's adapter answers these before the plug-in is asked, so they cannot be 0.
    EXPECT_EQ (host.canDo ("supportsViewDpiScaling"), 1);
    // The detour through int matters where VstIntPtr has 64 bits: it makes the value negative,
    // -1091633152, and the sign is carried into the upper half. Cast directly, it would be the
    // positive 3203334144 and never match.
    EXPECT_EQ (host.canDo ("hasCockosExtensions"), (VstIntPtr) (int) 0xbeef0000);
}

// --- parameters -------------------------------------------------------------------------------

struct ParameterCase
{
    int index;
    int maximum;
    float value;
    // The test reads back this byte divided by the maximum, not the value it set: 0.5 on a maximum
    // of 103 comes back as 52 / 103, about 0.505.
    int expectedByte;
};

TEST_F (PluginHostTest, SetParameterRoundsToTheSlotMaximum)
{
    // The two ties go opposite ways, 51.5 up to 52 and 62.5 down to 62, so neither rounding halves
    // up nor rounding them down would pass both.
    const ParameterCase cases[] = {
        { 0, 120, 1.0f, 120 },
        { 0, 120, 0.5f, 60 },
        { 2, 103, 0.5f, 52 },    // 51.5: a tie goes to the even neighbour
        { 20, 164, 0.25f, 41 },
        { 20, 164, 0.0f, 0 },
        { 101, 250, 0.25f, 62 }, // 62.5: a tie goes to the even neighbour
        { 101, 250, 0.7f, 175 },
        { 136, 126, 0.5f, 63 },
        { 136, 126, 1.0f, 126 },
    };

    for (const ParameterCase& c : cases)
    {
        host.setParameter (c.index, c.value);
        EXPECT_FLOAT_EQ (host.getParameter (c.index), (float) c.expectedByte / (float) c.maximum)
            << "slot " << c.index << " set to " << c.value;
    }
}

TEST_F (PluginHostTest, SetParameterPastTheLastSlotChangesNothing)
{
    const std::vector<float> before = allParameters();
    ASSERT_EQ (before.size(), 185u);

    // The first index past each end of the valid range, 0 to 184. The comparison of all slots
    // below would also show a write that landed on a neighbour.
    host.setParameter (185, 0.7f);
    host.setParameter (-1, 0.7f);

    EXPECT_EQ (allParameters(), before);
    EXPECT_EQ (host.getParameter (185), 0.0f);
}

TEST_F (PluginHostTest, HostParameterChangeIsNotEchoedAsAutomation)
{
    // Leaves out whatever was recorded while the plug-in was loading and opening, so that the list
    // can only hold what this change causes.
    host.clearParameterEdits();
    host.setParameter (0, 1.0f);
    // Makes sure the change was taken; otherwise an ignored call would also leave the list empty
    // and pass.
    ASSERT_FLOAT_EQ (host.getParameter (0), 1.0f);

    EXPECT_TRUE (host.parameterEdits().empty());
}

TEST_F (PluginHostTest, ParametersHaveNames)
{
    EXPECT_FALSE (host.parameterName (0).empty());
    EXPECT_FALSE (host.parameterName (20).empty());
    EXPECT_FALSE (host.parameterDisplay (0).empty());
}

// --- chunks -----------------------------------------------------------------------------------

TEST_F (PluginHostTest, BankChunkHasItsLayout)
{
    // Index 0 asks for the whole bank and index 1 for the current program alone; setChunk uses the
    // same numbers.
    const std::vector<unsigned char> bank = host.getChunk (0);

    ASSERT_EQ (bank.size(), bankChunkSize);
    EXPECT_EQ (textAt (bank, 0, 15), bankTag);
    EXPECT_EQ (textAt (bank, 15, 10), versionText);
    EXPECT_EQ (textAt (bank, bankRecordOffset (0) + nameOffset, nameLength), untitled);
    // The first and the last record together fix both the header's length and the spacing: an
    // error of one byte per record would shift this name by 127.
    EXPECT_EQ (textAt (bank, bankRecordOffset (127) + nameOffset, nameLength), untitled);
}

TEST_F (PluginHostTest, ProgramChunkHasItsLayout)
{
    const std::vector<unsigned char> program = host.getChunk (1);

    ASSERT_EQ (program.size(), programChunkSize);
    EXPECT_EQ (textAt (program, 0, 19), programTag);
    EXPECT_EQ (textAt (program, 19, 10), versionText);
    EXPECT_EQ (textAt (program, programHeaderSize + nameOffset, nameLength), untitled);
}

TEST_F (PluginHostTest, BankChunkRoundTripRestoresARenamedProgram)
{
    const std::vector<unsigned char> saved = host.getChunk (0);
    ASSERT_EQ (saved.size(), bankChunkSize);

    host.setProgram (5);
    host.renameProgram ("Round Trip");
    ASSERT_EQ (host.programNameIndexed (5), "Round Trip      ");
    // Shows that the rename reaches the chunk; without it, the equality at the end would hold even
    // if restoring did nothing.
    ASSERT_NE (host.getChunk (0), saved);

    host.setChunk (0, saved);

    EXPECT_EQ (host.programNameIndexed (5), untitled);
    EXPECT_EQ (host.getChunk (0), saved);
}

struct BankChunkCase
{
    const char* what;
    // Changes the chunk in place just before it goes to the plug-in. Lambdas without captures
    // convert to this plain function pointer.
    void (*damage) (std::vector<unsigned char>&);
    bool restored;
};

TEST_F (PluginHostTest, BankChunkIsRestoredOnlyWhenWhole)
{
    const BankChunkCase cases[] = {
        { "intact", [] (std::vector<unsigned char>&) {}, true },
        { "other version text", [] (std::vector<unsigned char>& c) { std::fill_n (c.begin() + 15, 10, 'x'); }, true },
        { "longer than its layout", [] (std::vector<unsigned char>& c) { c.push_back (0x55); }, true },
        { "one letter of the tag in the other case", [] (std::vector<unsigned char>& c) { c[5] = 'i'; }, false },
        { "first letter of the tag in the other case", [] (std::vector<unsigned char>& c) { c[0] = 'z'; }, false },
        { "one byte short", [] (std::vector<unsigned char>& c) { c.pop_back(); }, false },
    };

    const std::vector<unsigned char> original = host.getChunk (0);
    ASSERT_EQ (original.size(), bankChunkSize);

    for (const BankChunkCase& c : cases)
    {
        // Every case starts from the untitled bank. Otherwise the name restored by an accepted
        // case would still be there and make a refused chunk look restored.
        host.setChunk (0, original);
        std::vector<unsigned char> chunk = original;
        writeName (chunk, bankRecordOffset (9), "From Chunk");
        c.damage (chunk);

        host.setChunk (0, chunk);

        EXPECT_EQ (host.programNameIndexed (9), c.restored ? "From Chunk      " : untitled) << c.what;
    }
}

TEST_F (PluginHostTest, ProgramChunkRestoresTheCurrentProgram)
{
    host.setProgram (7);
    host.renameProgram ("Keep Me");
    host.setParameter (2, 0.5f);
    const std::vector<unsigned char> saved = host.getChunk (1);
    ASSERT_EQ (saved.size(), programChunkSize);
    ASSERT_EQ (textAt (saved, programHeaderSize + nameOffset, nameLength), "Keep Me         ");

    // Both the name and a parameter move away from the saved state, so that restoring has to bring
    // back each of them.
    host.renameProgram ("Changed");
    host.setParameter (2, 1.0f);
    ASSERT_EQ (host.programNameIndexed (7), "Changed         ");

    host.setChunk (1, saved);

    EXPECT_EQ (host.getProgram(), 7);
    EXPECT_EQ (host.programNameIndexed (7), "Keep Me         ");
    EXPECT_FLOAT_EQ (host.getParameter (2), 52.0f / 103.0f);
    // A neighbour keeps its name: the chunk goes into the current program only.
    EXPECT_EQ (host.programNameIndexed (6), untitled);
    EXPECT_EQ (host.getChunk (1), saved);
}

TEST_F (PluginHostTest, DamagedProgramChunkChangesNothing)
{
    host.setProgram (4);
    const std::vector<unsigned char> original = host.getChunk (1);
    ASSERT_EQ (original.size(), programChunkSize);

    std::vector<unsigned char> wrongTag = original;
    writeName (wrongTag, programHeaderSize, "Wrong Tag");
    wrongTag[11] = 'V';
    host.setChunk (1, wrongTag);
    EXPECT_EQ (host.programNameIndexed (4), untitled) << "tag with one letter in the other case";

    std::vector<unsigned char> shortChunk = original;
    writeName (shortChunk, programHeaderSize, "Too Short");
    shortChunk.pop_back();
    host.setChunk (1, shortChunk);
    EXPECT_EQ (host.programNameIndexed (4), untitled) << "one byte short";

    // The same steps with an undamaged chunk do change the name, which shows that the checks above
    // can tell a refused chunk from an accepted one.
    std::vector<unsigned char> intact = original;
    writeName (intact, programHeaderSize, "Intact");
    host.setChunk (1, intact);
    EXPECT_EQ (host.programNameIndexed (4), "Intact          ");
}

// --- processing -------------------------------------------------------------------------------

TEST_F (PluginHostTest, BlockPassesAudioThroughAndDoesNotEchoHostMidi)
{
    constexpr int blockSize = 128;
    host.startProcessing (48000.0, blockSize);

    HostTransport transport;
    transport.playing = true;
    transport.tempo = 133.0;
    transport.ppqPosition = 4.0;
    host.setTransport (transport);

    AudioChannels channels = host.makeChannels (blockSize);
    ASSERT_EQ (channels.inputs.size(), 2u);
    // A different level on each channel, so that swapped or mixed channels would fail the exact
    // comparison below.
    std::fill (channels.inputs[0].begin(), channels.inputs[0].end(), 0.5f);
    std::fill (channels.inputs[1].begin(), channels.inputs[1].end(), -0.25f);
    const std::vector<HostMidiEvent> notes = { { 0, { 0x90, 60, 100 } }, { 64, { 0x80, 60, 0 } } };

    host.processBlock (notes, channels);
    host.processBlock ({}, channels);

    EXPECT_EQ (channels.outputs[0], channels.inputs[0]);
    EXPECT_EQ (channels.outputs[1], channels.inputs[1]);
    EXPECT_TRUE (host.outputEvents().empty());
    // The plug-in has to ask the host for its transport at least once while it processes; the host
    // doesn't pass it in with the block.
    EXPECT_GE (host.callbackCount (audioMasterGetTime), 1);
    host.stopProcessing();
}

// --- editor -----------------------------------------------------------------------------------

#if defined(__linux__)
TEST_F (PluginHostTest, EditorOpensAtItsSizeIdlesAndCloses)
{
    const char* display = std::getenv ("DISPLAY");

    // Without a display the test is skipped, but a display that is named and can't be reached
    // fails it in the next check.
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display; run under xvfb-run";

    ASSERT_TRUE (X11EditorWindow::displayAvailable());

    EditorSize size;
    ASSERT_TRUE (host.editorRect (size));
    const bool large = size.width == 1191 && size.height == 700;
    const bool small = size.width == 1012 && size.height == 595;
    EXPECT_TRUE (large || small) << size.width << " x " << size.height;
    // The large editor must appear exactly when the screen is at least as wide as it is: a width
    // of 1280 calls for 1191 x 700, a width of 1024 for 1012 x 595.
    EXPECT_EQ (large, X11EditorWindow::screenWidth() >= 1191) << "screen " << X11EditorWindow::screenWidth();

    X11EditorWindow window;
    ASSERT_TRUE (window.create (size.width, size.height, "editor test"));
    ASSERT_TRUE (host.openEditor (window.nativeHandle()));
    EXPECT_GE (window.childCount(), 1) << "the editor did not embed a window";

    // At least 300 ms of a host's usual idle calls, with the window's events handled in between,
    // so that the editor runs for a while before it is closed.
    for (int i = 0; i < 30; ++i)
    {
        host.idleEditor();
        window.pumpEvents();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    host.closeEditor();
    // One more idle call and a round of events after closing, so that the removal of the child
    // window has been handled before the children are counted.
    host.idleEditor();
    window.pumpEvents();
    EXPECT_EQ (window.childCount(), 0) << "the editor left its window behind";

    // The instance stays usable after its editor has gone.
    EXPECT_EQ (host.programNameIndexed (0), untitled);
}
#endif

// --- the command-line host --------------------------------------------------------------------

std::string quoted (const std::string& text)
{
    // Keeps a path with spaces together as one argument when std::system hands the command to the
    // shell.
    return "\"" + text + "\"";
}

TEST (PluginHostCommandTest, SmokeCommandPassesOnThePlugIn)
{
    useTemporaryHome();
    // Only the standard output is discarded; error messages still reach the test log and help to
    // explain a failure.
    const std::string command = quoted (QUORIX_VSTHOST_PATH) + " smoke " + quoted (QUORIX_PLUGIN_PATH) + " > /dev/null";

    EXPECT_EQ (std::system (command.c_str()), 0) << command;
}

TEST (PluginHostCommandTest, SmokeCommandFailsOnAMissingFile)
{
    useTemporaryHome();
    // Here the error output goes too, since a failure is what the test expects.
    const std::string command = quoted (QUORIX_VSTHOST_PATH) + " smoke /nonexistent/plugin.so > /dev/null 2>&1";

    EXPECT_NE (std::system (command.c_str()), 0);
}
} // namespace

// vsthost: loads a VST 2.4 plug-in and exercises it from the command line.
//   vsthost info   <plugin>            identity, counts, program and parameter names
//   vsthost smoke  <plugin>            a quick check of the plug-in's host interface
//   vsthost editor <plugin> <out.png>  opens the editor under $DISPLAY and takes a screenshot
//   vsthost keys   <plugin>            clicks the editor and types at the host (Windows only)

#include "CheckReport.h"
#include "VstHost.h"

#if defined(__linux__)
 #include "X11EditorWindow.h"
using EditorWindow = X11EditorWindow;
#elif defined(_WIN32)
 #include "WinEditorWindow.h"
 #include "WinKeyboardCheck.h"
using EditorWindow = WinEditorWindow;
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The smoke checks compare these values exactly, so a plug-in that changes its identity, counts or
// chunk layout needs them changed too.
const char* const expectedName = "Mopho x4 Quorix";
const char* const expectedVendor = "Tolvane";
constexpr int expectedVersion = 144;
constexpr int expectedPrograms = 128;
constexpr int expectedParameters = 185;
const std::string bankTag = "ZurodIvuvinBank";
constexpr size_t bankChunkSize = 32793;
const std::string programTag = "ZurodIvuvinSettings";
constexpr size_t programChunkSize = 285;

// Takes the bytes from the highest down. For a code of 0x5176726B, shift 24 gives 0x51 'Q', then
// come 'v', 'r' and 'k'. The mask also drops the sign bits that shifting a negative code brings
// in.
std::string fourCharText (int code)
{
    std::string text;

    for (int shift = 24; shift >= 0; shift -= 8)
        text += (char) ((code >> shift) & 0xff);

    return text;
}

// The bytes 0x90, 0x3C, 0x64 become "90 3C 64", and an empty vector gives an empty text. The
// elements are unsigned, so both digit indices stay within 0 to 15.
std::string hexBytes (const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;

    for (unsigned char b : bytes)
    {
        if (! text.empty())
            text += ' ';

        text += digits[b >> 4];
        text += digits[b & 0x0f];
    }

    return text;
}

bool startsWith (const std::vector<unsigned char>& bytes, const std::string& prefix)
{
    // The size test has to come first: std::equal walks the whole prefix and would read past the
    // end of a shorter chunk.
    return bytes.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), bytes.begin());
}

int usage()
{
    std::cerr << "usage: vsthost info <plugin>\n"
                 "       vsthost smoke <plugin>\n"
                 "       vsthost editor <plugin> <out.png>\n"
                 "       vsthost keys <plugin>   (Windows)\n";
    // Status 2 marks a wrong command line, apart from the 1 that the commands in this file return
    // when they fail.
    return 2;
}

// The common start of info and editor. When it returns false the reason has been printed and open
// was not called, so the caller only has to return. smoke loads for itself, because there the load
// counts as a check.
bool loadAndOpen (VstHost& host, const std::string& path)
{
    if (! host.load (path))
    {
        std::cerr << "cannot load " << path << ": " << host.lastError() << '\n';
        return false;
    }

    host.open();
    return true;
}

// --- info -------------------------------------------------------------------------------------

void printIdentity (VstHost& host)
{
    // std::hex stays set on the stream, so std::dec must follow the flags; otherwise the counts
    // below would come out in hexadecimal.
    std::cout << "effect name:    " << host.effectName() << '\n'
              << "product:        " << host.productString() << '\n'
              << "vendor:         " << host.vendorString() << '\n'
              << "vendor version: " << host.vendorVersion() << '\n'
              << "version:        " << host.version() << '\n'
              << "unique id:      '" << fourCharText (host.uniqueId()) << "' (" << host.uniqueId() << ")\n"
              << "flags:          0x" << std::hex << host.flags() << std::dec
              << (host.hasFlag (effFlagsIsSynth) ? " synth" : "")
              << (host.hasFlag (effFlagsHasEditor) ? " editor" : "")
              << (host.hasFlag (effFlagsProgramChunks) ? " chunks" : "")
              << (host.hasFlag (effFlagsCanReplacing) ? " replacing" : "") << '\n'
              << "inputs/outputs: " << host.numInputs() << '/' << host.numOutputs() << '\n'
              << "programs:       " << host.numPrograms() << '\n'
              << "parameters:     " << host.numParams() << '\n';
}

int runInfo (const std::string& path)
{
    VstHost host;

    if (! loadAndOpen (host, path))
        return 1;

    printIdentity (host);

    for (int i = 0; i < host.numPrograms(); ++i)
        std::cout << "program " << i << ": \"" << host.programNameIndexed (i) << "\"\n";

    for (int i = 0; i < host.numParams(); ++i)
        std::cout << "parameter " << i << ": \"" << host.parameterName (i) << "\" = \""
                  << host.parameterDisplay (i) << "\" " << host.parameterLabel (i) << '\n';

    host.unload();
    return 0;
}

// --- smoke ------------------------------------------------------------------------------------

void checkIdentity (VstHost& host, CheckReport& report)
{
    report.check (host.effectName() == expectedName, "effect name", host.effectName());
    report.check (host.productString() == expectedName, "product", host.productString());
    report.check (host.vendorString() == expectedVendor, "vendor", host.vendorString());
    report.check (host.vendorVersion() == expectedVersion, "vendor version", std::to_string (host.vendorVersion()));
    report.check (host.version() == expectedVersion, "version", std::to_string (host.version()));
    // CCONST puts its first character in the highest byte, the order in which fourCharText reads
    // the id back for the report.
    report.check (host.uniqueId() == CCONST ('Q', 'v', 'r', 'k'), "unique id", fourCharText (host.uniqueId()));
    report.check (host.hasFlag (effFlagsIsSynth), "synth flag");
    report.check (host.hasFlag (effFlagsProgramChunks), "program chunks flag");
    report.check (host.numInputs() == 2 && host.numOutputs() == 2, "2 in / 2 out",
                  std::to_string (host.numInputs()) + "/" + std::to_string (host.numOutputs()));
}

void checkCounts (VstHost& host, CheckReport& report)
{
    report.check (host.numPrograms() == expectedPrograms, "programs", std::to_string (host.numPrograms()));
    report.check (host.numParams() == expectedParameters, "parameters", std::to_string (host.numParams()));

    int unnamed = 0;

    // Runs to the plug-in's own count, not the expected one, so a plug-in with too few programs
    // isn't asked for names beyond its end. The blanks are added up into one check instead of a
    // line for each program.
    for (int i = 0; i < host.numPrograms(); ++i)
        if (host.programNameIndexed (i).empty())
            ++unnamed;

    report.check (unnamed == 0, "every program has a name", std::to_string (unnamed) + " without");
}

// Sends one block between startProcessing and stopProcessing, and expects the audio back unchanged
// while MIDI notes arrive in the same block.
void checkProcessing (VstHost& host, CheckReport& report)
{
    constexpr int blockSize = 256;
    host.startProcessing (44100.0, blockSize);

    AudioChannels channels = host.makeChannels (blockSize, 0.25f);
    // Note on (0x90) for key 60 at velocity 100 on frame 0, and its note off (0x80) on frame 128,
    // the middle of the 256-frame block. Both offsets must stay below blockSize.
    const std::vector<HostMidiEvent> notes = { { 0, { 0x90, 60, 100 } }, { 128, { 0x80, 60, 0 } } };
    host.processBlock (notes, channels);

    // Starts as false when there are no output channels; the loops below would then run zero times
    // and the check would pass on nothing.
    bool passedThrough = ! channels.outputs.empty();

    for (const auto& channel : channels.outputs)
        for (float sample : channel)
            passedThrough = passedThrough && std::fabs (sample - 0.25f) < 1.0e-6f;

    report.check (passedThrough, "one block processed, audio passes through");

    // What the plug-in sends is only printed, with no pass condition, so sending nothing doesn't
    // fail the run.
    const std::vector<PluginMidiEvent> sent = host.outputEvents();
    report.note ("events from the plug-in", std::to_string (sent.size()));

    for (const PluginMidiEvent& event : sent)
        report.note ("  event at " + std::to_string (event.deltaFrames), hexBytes (event.bytes));

    host.stopProcessing();
}

void checkChunks (VstHost& host, CheckReport& report)
{
    // Index 0 asks for the whole bank and 1 for the current program. The bank is fetched before
    // the rename below, because it is also what restores the old name.
    const std::vector<unsigned char> bank = host.getChunk (0);
    report.check (bank.size() == bankChunkSize && startsWith (bank, bankTag), "bank chunk",
                  std::to_string (bank.size()) + " bytes");

    const std::vector<unsigned char> program = host.getChunk (1);
    report.check (program.size() == programChunkSize && startsWith (program, programTag), "program chunk",
                  std::to_string (program.size()) + " bytes");

    const std::string original = host.programNameIndexed (3);
    // renameProgram takes no index and acts on the current program, so program 3 has to be
    // selected first for its name to change.
    host.setProgram (3);
    host.renameProgram ("Smoke Renamed");
    const std::string renamed = host.programNameIndexed (3);
    host.setChunk (0, bank);
    const std::string restored = host.programNameIndexed (3);

    // Both halves are needed. If the rename had no effect, the restored name would equal the
    // original even with a setChunk that did nothing.
    report.check (renamed != original && restored == original, "bank chunk round trip",
                  "\"" + original + "\" -> \"" + renamed + "\" -> \"" + restored + "\"");
}

// Runs the groups on one loaded plug-in, in order. Failed checks don't stop the run, except a
// failed load, which leaves nothing to examine. The exit status is 0 only when there were no
// failures.
int runSmoke (const std::string& path)
{
    CheckReport report (std::cout);
    VstHost host;

    if (! report.check (host.load (path), "load", host.lastError()))
        return 1;

    host.open();
    checkIdentity (host, report);
    checkCounts (host, report);
    checkProcessing (host, report);
    checkChunks (host, report);
    host.unload();
    // Passes by being reached: a plug-in that crashes while unloading ends the process before this
    // line and the summary.
    report.check (true, "closed and unloaded");

    std::cout << report.checks() - report.failures() << " of " << report.checks() << " checks passed\n";
    return report.failures() == 0 ? 0 : 1;
}

// --- editor -----------------------------------------------------------------------------------

#if defined(__linux__) || defined(_WIN32)
void idleFor (VstHost& host, EditorWindow& window, std::chrono::milliseconds duration)
{
    // The steady clock keeps the duration right even if the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + duration;

    while (std::chrono::steady_clock::now() < end)
    {
        host.idleEditor();
        window.pumpEvents();

        // A width of 0 means that there is no size to apply. Otherwise the host window follows the
        // editor's request, as the editor can't resize its parent through the host interface
        // alone.
        const EditorSize wanted = host.requestedEditorSize();

        if (wanted.width > 0)
            window.resize (wanted.width, wanted.height);

        // Keeps the loop from spinning: a 1000 ms wait makes at most about 100 rounds.
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

int runEditor (const std::string& path, const std::string& pngPath)
{
   #if defined(__linux__)
    // Xlib's locking must be on before the plug-in opens its own connection.
    X11EditorWindow::prepareXlib();
   #endif

    // Tested before the plug-in is loaded, so a missing display is reported without running any of
    // its code.
    if (! EditorWindow::displayAvailable())
    {
        std::cerr << "no X display (set DISPLAY, or run under xvfb-run)\n";
        return 1;
    }

    VstHost host;

    if (! loadAndOpen (host, path))
        return 1;

    EditorSize size;

    // The window is created at exactly this size, and X11 doesn't accept a window with a zero
    // side, so an empty rectangle ends the command here.
    if (! host.editorRect (size) || size.width <= 0 || size.height <= 0)
    {
        std::cerr << "the plug-in gives no editor size\n";
        return 1;
    }

    std::cout << "editor size: " << size.width << " x " << size.height << '\n';

    EditorWindow window;

    if (! window.create (size.width, size.height, host.effectName()))
    {
        std::cerr << "cannot create an X window\n";
        return 1;
    }

    const bool opened = host.openEditor (window.nativeHandle());
    // The editor gets its idle calls and the window its events for a second, which gives it time
    // to draw before the screenshot.
    idleFor (host, window, std::chrono::milliseconds (1000));
    // No screenshot is tried when the editor didn't open. saved is then false as well, so it alone
    // can decide the exit status.
    const bool saved = opened && window.saveScreenshot (pngPath);

    // The editor closes while its parent window still exists, and the short idle lets the
    // remaining window events through. The host window goes last, since destroying it would also
    // destroy whatever is still embedded in it.
    host.closeEditor();
    idleFor (host, window, std::chrono::milliseconds (50));
    host.unload();
    window.destroy();

    if (! opened)
        std::cerr << "effEditOpen failed\n";
    else if (! saved)
        std::cerr << "screenshot failed\n";
    else
        std::cout << "screenshot: " << pngPath << '\n';

    return saved ? 0 : 1;
}
#else
int runEditor (const std::string&, const std::string&)
{
    std::cerr << "the editor command needs X11 (Linux) or Windows\n";
    return 1;
}
#endif
} // namespace

int main (int argc, char** argv)
{
    // Every command needs a plug-in path, so argc is at least 3: the program's name, the command
    // and the path.
    if (argc < 3)
        return usage();

    const std::string command = argv[1];
    const std::string path = argv[2];

    if (command == "info")
        return runInfo (path);

    if (command == "smoke")
        return runSmoke (path);

    // Without the output path this doesn't match, and the call falls through to the usage text and
    // status 2.
    if (command == "editor" && argc >= 4)
        return runEditor (path, argv[3]);

   #if defined(_WIN32)
    // Compiled in on Windows only; elsewhere keys ends at the usage text like an unknown command.
    if (command == "keys")
        return runKeyboardCheck (path);
   #endif

    return usage();
}

// The embedded pictures against resources/images/manifest.tsv (written by tools/imagegen):
// every listed picture is embedded, decodes as PNG at its stated size, and film strips hold
// their frames at the stated pitch. The drawing code takes source rectangles from these
// sizes without checking them, so a wrong size shows up only as a garbled editor.

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include "QuorixBinary.h"

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
// One data row of the manifest. For a strip, direction is "h" or "v" and pitch is the distance in
// pixels from the start of one frame to the start of the next; a single picture has direction "-",
// frames 1 and pitch 0.
struct ManifestRow
{
    std::string file;
    int width = 0;
    int height = 0;
    int frames = 0;
    int pitch = 0;
    std::string direction;
    std::string users;
};

// GoogleTest finds this overload through the namespace of the argument and prints the file name
// for a test parameter. Without it a failing case would show the raw bytes of the struct.
void PrintTo (const ManifestRow& row, std::ostream* os)
{
    *os << row.file;
}

// The order matters: parseRow reads fields by position, so a column moved in the manifest would
// land in the wrong member.
const std::vector<std::string> expectedHeader { "file", "width", "height", "frames",
                                                "pitch", "direction", "users" };

juce::StringArray manifestLines()
{
    const juce::String text = juce::String::fromUTF8 (QuorixBinary::manifest_tsv,
                                                      QuorixBinary::manifest_tsvSize);
    juce::StringArray lines;
    lines.addLines (text);
    // Drops blank lines, such as one left by a trailing newline, so they don't turn into rows
    // without a file name.
    lines.removeEmptyStrings();
    return lines;
}

juce::StringArray splitFields (const juce::String& line)
{
    juce::StringArray fields;
    // The empty quote set makes quotation marks ordinary text. Two tabs in a row give an empty
    // field, so the later fields keep their column numbers.
    fields.addTokens (line, "\t", "");
    return fields;
}

// A short line doesn't fail here: StringArray returns an empty string for an index past its end,
// so missing numbers become 0 and missing texts stay empty. The field count test reports such
// lines.
ManifestRow parseRow (const juce::StringArray& f)
{
    ManifestRow row;
    row.file = f[0].toStdString();
    row.width = f[1].getIntValue();
    row.height = f[2].getIntValue();
    row.frames = f[3].getIntValue();
    row.pitch = f[4].getIntValue();
    row.direction = f[5].toStdString();
    row.users = f[6].toStdString();
    return row;
}

std::vector<ManifestRow> manifestRows()
{
    std::vector<ManifestRow> rows;
    const auto lines = manifestLines();
    for (int i = 1; i < lines.size(); ++i)
        rows.push_back (parseRow (splitFields (lines[i])));
    return rows;
}

// "knob_strip.png" is embedded as "knob_strip_png".
std::string resourceName (const std::string& file)
{
    std::string name = file;
    for (auto& c : name)
        if (c == '.')
            c = '_';
    return name;
}

bool endsWith (const std::string& s, const std::string& tail)
{
    // The length check comes first: the sizes are unsigned, so with a name shorter than the tail
    // the subtraction would wrap to a huge position and compare would throw.
    return s.size() >= tail.size() && s.compare (s.size() - tail.size(), tail.size(), tail) == 0;
}

std::set<std::string> embeddedPngFiles()
{
    std::set<std::string> files;
    for (int i = 0; i < QuorixBinary::namedResourceListSize; ++i)
    {
        const std::string original = QuorixBinary::originalFilenames[i];
        if (endsWith (original, ".png"))
            files.insert (original);
    }
    return files;
}

// Gives a null image when the name is not embedded, the data is empty or it doesn't begin as a
// PNG, so callers check isValid before they read sizes or pixels.
juce::Image decodeEmbedded (const std::string& file)
{
    int size = 0;
    const char* data = QuorixBinary::getNamedResource (resourceName (file).c_str(), size);
    if (data == nullptr || size <= 0)
        return {};
    // canUnderstand reads from its stream and moves the position, so decoding gets a second stream
    // that starts at the first byte again. Neither stream copies the data.
    juce::MemoryInputStream probe (data, (size_t) size, false);
    juce::PNGImageFormat png;
    if (! png.canUnderstand (probe))
        return {};
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return png.decodeImage (stream);
}

bool isStrip (const ManifestRow& row)
{
    return row.direction == "h" || row.direction == "v";
}

int stripLength (const ManifestRow& row)
{
    return row.direction == "h" ? row.width : row.height;
}

// A frame starts at its index times the pitch, while length may be shorter than the pitch. Frame
// 59 of knob_strip.png starts at 59 * 49 = 2891 and has 2939 - 2891 = 48 columns left.
juce::Rectangle<int> frameArea (const ManifestRow& row, int frame, int length)
{
    if (row.direction == "h")
        return { frame * row.pitch, 0, length, row.height };
    return { 0, frame * row.pitch, row.width, length };
}

// Compares pixel by pixel over the size of a, so b must be at least that large. An empty a counts
// as equal.
bool sameArea (const juce::Image& image, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (image.getPixelAt (a.getX() + x, a.getY() + y).getARGB()
                != image.getPixelAt (b.getX() + x, b.getY() + y).getARGB())
                return false;
    return true;
}

// Pictures whose size the drawing code builds into its source rectangles.
struct KnownPicture
{
    const char* file;
    int width;
    int height;
    int frames;
    int pitch;
};

// In the strips the width is frames times pitch, or slightly less where the last frame is cut: 2 *
// 14 = 28 for led_strip.png, 60 * 49 - 1 = 2939 for knob_strip.png and 35 * 54 - 2 = 1888 for
// wheel_strip.png.
const KnownPicture knownPictures[] = {
    { "check_small_off.png", 15, 11, 1, 0 },       { "check_small_on.png", 15, 11, 1, 0 },
    { "check_off.png", 20, 11, 1, 0 },             { "check_on.png", 20, 11, 1, 0 },
    { "check_pressed.png", 20, 11, 1, 0 },         { "led_strip.png", 28, 9, 2, 14 },
    { "value_box.png", 200, 18, 1, 0 },            { "menu_arrow.png", 14, 18, 1, 0 },
    { "value_glass.png", 113, 17, 1, 0 },          { "switch_strip.png", 74, 20, 2, 37 },
    { "knob_base.png", 48, 48, 1, 0 },             { "knob_strip.png", 2939, 48, 60, 49 },
    { "envelope_background.png", 218, 73, 1, 0 },  { "glass.png", 210, 66, 1, 0 },
    { "display_face.png", 164, 43, 1, 0 },         { "logo_model.png", 226, 31, 1, 0 },
    { "logo_maker.png", 179, 52, 1, 0 },           { "background_tile.png", 200, 200, 1, 0 },
    { "edge_left.png", 33, 682, 1, 0 },            { "edge_right.png", 33, 682, 1, 0 },
    { "sequencer_background.png", 458, 155, 1, 0 }, { "drawer_title.png", 100, 20, 1, 0 },
    { "wheel_slot.png", 81, 206, 1, 0 },           { "drawer_overlay.png", 1440, 78, 1, 0 },
    { "key_white_up.png", 25, 152, 1, 0 },         { "key_white_down.png", 25, 152, 1, 0 },
    { "key_black_up.png", 16, 100, 1, 0 },         { "key_black_down.png", 16, 100, 1, 0 },
    { "key_shade_left.png", 3, 100, 1, 0 },        { "key_shade_right.png", 3, 100, 1, 0 },
    { "velocity_box.png", 27, 13, 1, 0 },          { "wheel_strip.png", 1888, 200, 35, 54 },
    { "slider_bar.png", 200, 18, 1, 0 },           { "slider_lit.png", 200, 18, 1, 0 },
    { "grid_background.png", 246, 360, 1, 0 },     { "grid_thumb.png", 25, 43, 1, 0 },
    { "about_box.png", 460, 260, 1, 0 },           { "about_logo.png", 389, 162, 1, 0 },
};

// The pointer refers into rows, so the vector must outlive it. Null means the file isn't listed.
const ManifestRow* findRow (const std::vector<ManifestRow>& rows, const std::string& file)
{
    for (const auto& row : rows)
        if (row.file == file)
            return &row;
    return nullptr;
}
} // namespace

TEST (ImageManifest, HeaderNamesTheColumns)
{
    const auto lines = manifestLines();
    ASSERT_GE (lines.size(), 2);
    const auto header = splitFields (lines[0]);
    ASSERT_EQ (header.size(), (int) expectedHeader.size());
    for (size_t i = 0; i < expectedHeader.size(); ++i)
        EXPECT_EQ (header[(int) i].toStdString(), expectedHeader[i]);
}

TEST (ImageManifest, EveryRowHasSevenFieldsAndAUser)
{
    const auto lines = manifestLines();
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = splitFields (lines[i]);
        EXPECT_EQ (fields.size(), 7) << lines[i];
        EXPECT_FALSE (fields[6].trim().isEmpty()) << lines[i];
    }
}

TEST (ImageManifest, FileNamesAreUniquePngNames)
{
    std::set<std::string> seen;
    for (const auto& row : manifestRows())
    {
        EXPECT_TRUE (endsWith (row.file, ".png")) << row.file;
        EXPECT_TRUE (seen.insert (row.file).second) << "listed twice: " << row.file;
    }
}

TEST (ImageManifest, EmbeddedPngsAreExactlyTheListedOnes)
{
    std::set<std::string> listed;
    for (const auto& row : manifestRows())
        listed.insert (row.file);
    const auto embedded = embeddedPngFiles();
    // Equal sizes alone would miss a renamed picture, so the two loops look both ways and name the
    // file concerned. A file listed twice counts once here; the uniqueness test catches it.
    EXPECT_EQ (embedded.size(), listed.size());
    for (const auto& file : listed)
        EXPECT_EQ (embedded.count (file), 1u) << "listed but not embedded: " << file;
    for (const auto& file : embedded)
        EXPECT_EQ (listed.count (file), 1u) << "embedded but not listed: " << file;
}

TEST (ImageManifest, PicturesTheDrawingCodeReliesOnHaveTheirSizes)
{
    const auto rows = manifestRows();
    for (const auto& known : knownPictures)
    {
        const ManifestRow* row = findRow (rows, known.file);
        ASSERT_NE (row, nullptr) << known.file;
        EXPECT_EQ (row->width, known.width) << known.file;
        EXPECT_EQ (row->height, known.height) << known.file;
        EXPECT_EQ (row->frames, known.frames) << known.file;
        EXPECT_EQ (row->pitch, known.pitch) << known.file;
    }
}

class EmbeddedPicture : public ::testing::TestWithParam<ManifestRow>
{
};

TEST_P (EmbeddedPicture, DecodesAtTheStatedSize)
{
    const auto& row = GetParam();
    const juce::Image image = decodeEmbedded (row.file);
    ASSERT_TRUE (image.isValid()) << row.file;
    EXPECT_EQ (image.getWidth(), row.width);
    EXPECT_EQ (image.getHeight(), row.height);
}

TEST_P (EmbeddedPicture, StripLayoutIsConsistent)
{
    const auto& row = GetParam();
    if (! isStrip (row))
    {
        EXPECT_EQ (row.direction, "-");
        EXPECT_EQ (row.frames, 1);
        EXPECT_EQ (row.pitch, 0);
        return;
    }
    ASSERT_GE (row.frames, 2);
    ASSERT_GT (row.pitch, 0);
    // Every frame starts inside the picture; only the last may be cut by its edge.
    EXPECT_GT (stripLength (row), (row.frames - 1) * row.pitch);
    // For knob_strip.png the two limits read 59 * 49 = 2891 < 2939 <= 60 * 49 = 2940.
    EXPECT_LE (stripLength (row), row.frames * row.pitch);
}

TEST_P (EmbeddedPicture, NeighbouringFramesDiffer)
{
    const auto& row = GetParam();
    if (! isStrip (row))
    {
        EXPECT_EQ (row.frames, 1);
        return;
    }
    const juce::Image image = decodeEmbedded (row.file);
    ASSERT_TRUE (image.isValid());
    for (int f = 0; f + 1 < row.frames; ++f)
    {
        // Both areas get the length of the later frame, which is the pitch unless the picture's
        // edge cuts it. For knob_strip.png, f = 0 gives min (49, 2890) = 49 and f = 58 gives min
        // (49, 2939 - 2891) = 48, so the comparison stays inside the picture.
        const int length = juce::jmin (row.pitch, stripLength (row) - (f + 1) * row.pitch);
        EXPECT_FALSE (sameArea (image, frameArea (row, f, length), frameArea (row, f + 1, length)))
            << row.file << " frames " << f << " and " << f + 1 << " are identical";
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so each case is named by
// its resource form: knob_strip.png runs as knob_strip_png.
INSTANTIATE_TEST_SUITE_P (ImageManifest,
                          EmbeddedPicture,
                          ::testing::ValuesIn (manifestRows()),
                          [] (const ::testing::TestParamInfo<ManifestRow>& test)
                          { return resourceName (test.param.file); });

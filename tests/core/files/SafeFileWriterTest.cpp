// The temporary files of safe writes: which names are ours, and that only our leftovers are
// removed, never another program's file, a folder or a link.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/files/SafeFileWriter.h"
#include "tests/support/common/TestHome.h"

namespace
{
// One row of the name table: a file name and the target that targetNameOf must read out of it, or
// nullptr where the name has to be refused.
struct NameRow
{
    const char* name;
    const char* meantFor;   // nullptr: no temporary name
};

// GoogleTest prints a failing parameter through this operator, found because it shares NameRow's
// namespace; without it the row would appear as raw bytes.
std::ostream& operator<< (std::ostream& out, const NameRow& row) { return out << row.name; }

class TemporaryNames : public ::testing::TestWithParam<NameRow> {};

TEST_P (TemporaryNames, TellTheFileTheyWereMeantFor)
{
    const auto meant = SafeFileWriter::targetNameOf (GetParam().name);

    // The message dereferences the optional only when the expectation fails, which is exactly when
    // it holds a value.
    if (GetParam().meantFor == nullptr)
        EXPECT_FALSE (meant.has_value()) << *meant;
    else
        EXPECT_EQ (juce::String (GetParam().meantFor), meant.value_or ("(none)"));
}

// A name is accepted when it has a leading dot, a stem, "_temp" with small hex digits and an
// optional "_" counter, then the extension: ".data_X4m_temp5_2.mph" gives "data_X4m.mph". Just the
// last dot starts the extension, so the dated ".pending" name keeps its inner dots. "._temp12.mph"
// is refused because no stem is left.
INSTANTIATE_TEST_SUITE_P (Table, TemporaryNames, ::testing::Values (
    NameRow { ".data_X4m_temp1a2b3c4d.mph", "data_X4m.mph" },
    NameRow { ".data_X4m_temp0.mph", "data_X4m.mph" },
    NameRow { ".data_X4m_temp1a2b3c4d_2.mph", "data_X4m.mph" },     // a taken name's counter
    NameRow { ".data_X4m_temp1a2b3c4d12.mph", "data_X4m.mph" },
    NameRow { ".mphcfgx4_tempffffffff.dat", "mphcfgx4.dat" },
    NameRow { ".notes_temp9f", "notes" },
    NameRow { ".data_X4m.mph.20240611-153012-042-00000000000000ff_temp3e.pending",
              "data_X4m.mph.20240611-153012-042-00000000000000ff.pending" },
    NameRow { "data_X4m_temp1a2b.mph", nullptr },                   // not hidden
    NameRow { ".data_X4m_temp.mph", nullptr },                      // no number
    NameRow { ".data_X4m_tempXYZ.mph", nullptr },
    NameRow { ".data_X4m_temp1A2B.mph", nullptr },                  // we write small hex digits
    NameRow { ".data_X4m_temp1a2b.mph.bak", nullptr },
    NameRow { ".data_X4m_temp1a2b_.mph", nullptr },
    NameRow { "._temp12.mph", nullptr },
    NameRow { ".data_X4m.mph", nullptr }));

TEST (SafeFileWriterTest, AWriteUsesATemporaryNameOfItsOwnFile)
{
    const auto folder = makeTemporaryFolder ("quorix-writer");
    const auto target = folder.getChildFile ("data_X4m.mph");

    // Zero and the largest 32-bit value give the number's extremes; temporaryFor and targetNameOf
    // must agree on both, or a leftover could not be traced to its target.
    for (const juce::uint32 number : { 0u, 0x1a2bu, 0xffffffffu })
        EXPECT_EQ (juce::String ("data_X4m.mph"), SafeFileWriter::targetNameOf (SafeFileWriter::temporaryFor (target, number).getFileName()));

    EXPECT_EQ (folder, SafeFileWriter::temporaryFor (target, 7).getParentDirectory());
}

TEST (SafeFileWriterTest, OnlyOurOwnLeftoversAreRemoved)
{
    const auto folder = makeTemporaryFolder ("quorix-writer");
    // The predicate is asked about the target a temporary name was meant for, not about the
    // leftover's own name, which would never equal "data_X4m.mph".
    const auto ours = [] (const juce::String& name) { return name == "data_X4m.mph"; };
    const juce::StringArray leftovers { ".data_X4m_temp1a2b3c4d.mph", ".data_X4m_temp5_2.mph", ".data_X4m_tempabc.mph" };
    // These survive for different reasons: the target itself is no temporary name, one lacks the
    // leading dot, "zz" is not hex, and two are meant for other files.
    const juce::StringArray others { "data_X4m.mph", "data_X4m_temp12.mph", ".data_X4m_tempzz.mph",
                                     ".mphcfgx4_temp12.dat", ".other_temp12.mph", "data_X4m.mph.20240611-153012.bak" };

    for (const auto& name : leftovers)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("cut short"));

    for (const auto& name : others)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("someone's"));

    // Named like ours, but no plain file: a folder and a link are never ours.
    ASSERT_TRUE (folder.getChildFile (".data_X4m_temp77.mph").createDirectory().wasOk());
    // The link points at an existing plain file, so a check that followed it would take it for a
    // removable leftover.
    ASSERT_EQ (0, ::symlink ("data_X4m.mph", folder.getChildFile (".data_X4m_temp78.mph").getFullPathName().toRawUTF8()));

    // Younger than the age asked for: kept.
    EXPECT_EQ (0, SafeFileWriter::removeLeftovers (folder, ours, juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10)));
    // This call has to come after the one with the age limit: it empties the folder of leftovers,
    // and the other would then return 0 whatever its limit did.
    EXPECT_EQ (leftovers.size(), SafeFileWriter::removeLeftovers (folder, ours));

    for (const auto& name : leftovers)
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;

    // Comparing contents also shows that the link's target was neither removed nor rewritten
    // through the link.
    for (const auto& name : others)
        EXPECT_EQ (juce::String ("someone's"), folder.getChildFile (name).loadFileAsString()) << name;

    EXPECT_TRUE (folder.getChildFile (".data_X4m_temp77.mph").isDirectory());
    EXPECT_TRUE (folder.getChildFile (".data_X4m_temp78.mph").isSymbolicLink());
}

TEST (SafeFileWriterTest, AReplacedFileLeavesNoTemporaryFileAndCannotBeAPipe)
{
    const auto folder = makeTemporaryFolder ("quorix-writer");
    const auto target = folder.getChildFile ("data.bin");
    ASSERT_EQ (0, ::mkfifo (target.getFullPathName().toRawUTF8(), 0600));

    // The pipe is replaced, not written into (which would wait for a reader).
    ASSERT_TRUE (SafeFileWriter::replaceContents (target, "abc", 3));
    EXPECT_EQ (juce::String ("abc"), target.loadFileAsString());
    // The count includes hidden files, so a dotted temporary file left behind would make it 2.
    EXPECT_EQ (1, folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));
}
}

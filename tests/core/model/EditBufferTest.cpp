// The edit buffer's single bytes are read and written without a lock (the host does so on its
// audio thread); whole records still go in and out as one.

#include <gtest/gtest.h>

#include "core/model/EditBuffer.h"
#include "tests/support/common/StartLine.h"
#include "tests/support/synth/RecordFixtures.h"

#include <atomic>
#include <thread>

namespace
{
using Bytes = juce::Array<juce::uint8>;
}

TEST (EditBuffer, StaysEmptyUntilAWholeRecordArrives)
{
    EditBuffer buffer;
    buffer.setByte (3, 77);
    EXPECT_FALSE (buffer.isFilled());
    EXPECT_EQ (buffer.getByte (3), 0);
    EXPECT_TRUE (buffer.getRecord().isEmpty());

    buffer.setRecord (Bytes { 1, 2, 3 });   // a short record is filled up with zeros
    ASSERT_TRUE (buffer.isFilled());
    ASSERT_EQ (buffer.getRecord().size(), 256);
    EXPECT_EQ (buffer.getByte (2), 3);
    EXPECT_EQ (buffer.getByte (255), 0);
}

TEST (EditBuffer, BytesOutsideTheRecordReadAsZeroAndAreNotWritten)
{
    EditBuffer buffer;
    buffer.setRecord (RecordFixtures::patterned (5, 3, 0x7F));
    const auto before = buffer.getRecord();

    for (const int index : { -1, 256, 1000, std::numeric_limits<int>::min() })
    {
        buffer.setByte (index, 9);
        EXPECT_EQ (buffer.getByte (index), 0) << index;
    }

    EXPECT_EQ (buffer.getRecord(), before);

    buffer.setByte (255, 200);
    EXPECT_EQ (buffer.getByte (255), 200);
}

TEST (EditBuffer, ByteWritesOnOneThreadNeverTearWholeRecordsCopiedOnAnother)
{
    // The copying side writes records whose bytes are all equal; the other side keeps writing
    // byte 0 only. Every record read back must be uniform apart from byte 0.
    EditBuffer buffer;
    buffer.setRecord (Bytes());
    StartLine start (2);
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        start.arriveAndWait();

        for (int i = 0; ! done; ++i)
            buffer.setByte (0, i & 0xFF);
    });

    start.arriveAndWait();

    for (int round = 0; round < 20000; ++round)
    {
        juce::Array<juce::uint8> record;
        record.insertMultiple (0, (juce::uint8) (round & 0x7F), 256);
        buffer.setRecord (record);

        juce::uint8 copy[EditBuffer::recordSize];
        buffer.copyTo (copy);

        for (int i = 2; i < EditBuffer::recordSize; ++i)
            ASSERT_EQ (copy[i], copy[1]) << "round " << round << " byte " << i;
    }

    done = true;
    host.join();
}

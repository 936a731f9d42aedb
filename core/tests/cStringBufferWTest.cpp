/*
 * Checks a writer that appends 16-bit text to a buffer owned by the caller and keeps it terminated
 * within the given size. Whatever does not fit is dropped, and the room it reports includes the
 * slot for the terminator.
 */
#include "core/text/cStringBufferW.h"

#include <gtest/gtest.h>

#include <string>

TEST(cStringBufferW, KeepsSizeMinusOneCharactersWhateverIsAppended)
{
    char16_t buffer[5] = {u'#', u'#', u'#', u'#', u'#'};
    // The writer is told 4 of the 5 slots; the fifth is a guard that must keep its '#'.
    cStringBufferW writer(buffer, 4);
    EXPECT_EQ(buffer[0], u'#'); // construction writes nothing
    writer << u"ab";
    EXPECT_EQ(std::u16string(buffer), u"ab");
    writer << u'c' << u"defgh" << u'i';
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(buffer[4], u'#'); // never touches past the size
    // A full buffer still reports 1, the slot held by the terminator, so 1 means no more
    // characters fit.
    EXPECT_EQ(writer.GetRoom(), 1);
}

TEST(cStringBufferW, NullTextWritesNothingAndEmptyTextTerminates)
{
    char16_t buffer[4] = {u'x', u'y', u'z', 0};
    cStringBufferW writer(buffer, 4);
    writer << static_cast<const char16_t*>(nullptr);
    EXPECT_EQ(std::u16string(buffer), u"xyz");
    // Empty text still writes its terminator at the current position, which is the start here, so
    // the old xyz is gone.
    writer << u"";
    EXPECT_EQ(buffer[0], 0);
}

TEST(cStringBufferW, SkipToEndFollowsTextWrittenInPlace)
{
    char16_t buffer[8] = {};
    cStringBufferW writer(buffer, 8);
    writer << u"n=";
    // A caller writes directly at the position with the room left, then the writer catches up.
    char16_t* at = writer.GetPosition();
    // Two of the 8 slots are used, leaving 6 with the terminator counted.
    EXPECT_EQ(writer.GetRoom(), 6);
    at[0] = u'4';
    at[1] = u'2';
    at[2] = 0;
    // Moves the position to the terminator at index 4. Without it the '!' would overwrite the 4
    // written by hand.
    writer.SkipToEnd();
    writer << u'!';
    EXPECT_EQ(std::u16string(buffer), u"n=42!");

    // Text that fills the buffer unterminated stops at the last slot, which becomes the terminator.
    char16_t full[4] = {u'a', u'b', u'c', u'd'};
    cStringBufferW over(full, 4);
    over.SkipToEnd();
    EXPECT_EQ(std::u16string(full), u"abc");
    EXPECT_EQ(over.GetRoom(), 1);
}

TEST(cStringBufferW, EmptyOrMissingBufferIsNeverWritten)
{
    char16_t one = u'q';
    // With size 0 there is no slot even for a terminator, so the buffer must stay untouched.
    cStringBufferW zero(&one, 0);
    zero << u"abc" << u'd';
    zero.SkipToEnd();
    EXPECT_EQ(one, u'q');

    cStringBufferW none(nullptr, 16);
    none << u"abc" << u'd';
    none.SkipToEnd();
    EXPECT_EQ(none.GetRoom(), 0);

    // A size of 1 holds only the terminator: all text is dropped and the 'q' becomes 0.
    cStringBufferW single(&one, 1);
    single << u"abc";
    EXPECT_EQ(one, 0);
}

TEST(cStringBufferW, BytesWidenByValueAndStopAtTheSize)
{
    char16_t buffer[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    cStringBufferW writer(buffer, 5);
    writer.AppendBytes(nullptr, 3);
    EXPECT_EQ(buffer[0], u'#') << "null writes nothing";
    // Size 5 leaves room for 4 characters, so two bytes of the second call fit and def is dropped.
    // The byte 0xE9 must widen to 0x00E9, not sign-extend to 0xFFE9.
    writer.AppendBytes("a\xE9", 2).AppendBytes("bcdef", 5);
    EXPECT_EQ(std::u16string(buffer), u"a\u00E9bc");
    EXPECT_EQ(buffer[5], u'#');
}

/*
 * Checks gcEventParams::Read against bit streams that WriteParams builds field by field: object
 * keys, a bit saying whether a transform follows, the transform, then a length and the characters.
 * Each test presets the receiver's pointers, reads the bytes back and looks at both the values and
 * the stream position. WriteParams leaves its bit count in s_writtenBits, so a test must compare
 * or save that number before it writes again.
 */
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "math/mBasis.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A managed object under a GUID; loaded unless told otherwise.
struct Managed
{
    // The manager is handed the address of thing, so a Managed has to stay where it was built
    // while it is registered. The GUID goes in before Add, and the tests look the object up by
    // high ^ low.
    Managed(uint32_t high, uint32_t low, bool loaded = true) : thing(nullptr)
    {
        thing.SetGUID(cGUID(high, low));
        if (loaded) {
            thing.AddFlags(cObject::kFlagLoaded);
        }
        EXPECT_TRUE(cManager::Add(&thing));
    }
    tThing thing;
};

// The position and the h, p, r angles in the order they are written; the angles go to SetHPR in
// that same order.
struct Transform
{
    float x, y, z, h, p, r;
};

// Bits written by the last WriteParams.
int s_writtenBits = 0;

// Writes the parameter fields one by one, as the sending side does.
std::vector<uint8_t> WriteParams(const std::vector<uint32_t>& keys, const Transform* transform,
                                 const std::u16string& text)
{
    // Ample for the longest text written here: 200 characters of 16 bits take 400 bytes, plus the
    // few fields before them.
    std::vector<uint8_t> buffer(4096);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    for (uint32_t key : keys) {
        out.Write(key, 32, true);
    }
    // The six floats follow only when this bit is 1, so the reader must branch on it to find the
    // text length.
    out.Write(transform != nullptr ? 1u : 0u, 1, false);
    if (transform != nullptr) {
        out.Write(transform->x, 14, 11, false);
        out.Write(transform->y, 14, 11, false);
        out.Write(transform->z, 14, 11, false);
        out.Write(transform->h, 9, 2, true);
        out.Write(transform->p, 9, 2, true);
        out.Write(transform->r, 9, 2, true);
    }
    // The full length is sent even when it exceeds what the receiver can store; cutting is left to
    // the reader.
    out.Write(static_cast<unsigned int>(text.size()), 16, true);
    for (char16_t c : text) {
        out.Write(static_cast<unsigned int>(c), 16, false);
    }
    EXPECT_FALSE(out.HasOverflowed());
    // Taken in bits, because the byte size below is rounded to whole bytes and would hide a reader
    // that stops a few bits early.
    s_writtenBits = out.GetPosition();
    buffer.resize(static_cast<std::size_t>(out.GetByteSize()));
    return buffer;
}

} // namespace

TEST(gcEventParams, ReadResolvesKeysAndRebuildsTheTransformAndText)
{
    Managed first(0x1000, 0x0001);
    Managed second(0x2000, 0x0300);
    Managed unloaded(0x3000, 0x0007, false);
    // The key is both GUID words combined with exclusive or: 0x1000 ^ 0x0001 gives 0x1001.
    const uint32_t firstKey = 0x1000 ^ 0x0001;
    const uint32_t secondKey = 0x2000 ^ 0x0300;
    const uint32_t unloadedKey = 0x3000 ^ 0x0007;

    // The position values are sums of powers of two no smaller than 1/2048, so they survive the
    // trip unchanged and can be compared with EXPECT_EQ.
    const Transform transform{100.5f, -2000.25f, 1.0f / 2048.0f, 45.25f, -30.0f, 0.0f};
    const std::u16string text = u"Snowvale";
    const std::vector<uint8_t> bytes = WriteParams({firstKey, 0, unloadedKey, secondKey}, &transform, text);

    // Put in each object slot beforehand, so the nulls expected in slots 1 and 2 prove that Read
    // overwrites a slot whose key is 0 or does not resolve.
    tThing stale(nullptr);
    mOCS frame;
    // Only x, y and z travel in the stream; this value shows that w is left alone.
    frame.origin.w = 7.0f;
    char16_t buffer[gcEventParams::kTextSize];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    gcEventParams params;
    for (cBase*& object : params.pObject) {
        object = &stale;
    }
    params.pTransform = &frame;
    params.pText = buffer;
    params.bHandled = false;

    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    params.Read(in);
    EXPECT_FALSE(in.IsOverrun());
    EXPECT_EQ(in.GetPosition(), s_writtenBits);
    EXPECT_EQ(params.pObject[0], &first.thing);
    EXPECT_EQ(params.pObject[1], nullptr);
    EXPECT_EQ(params.pObject[2], nullptr); // only loaded objects are taken
    EXPECT_EQ(params.pObject[3], &second.thing);
    EXPECT_FALSE(params.bHandled);

    ASSERT_EQ(params.pTransform, &frame);
    EXPECT_EQ(frame.origin.x, 100.5f);
    EXPECT_EQ(frame.origin.y, -2000.25f);
    EXPECT_EQ(frame.origin.z, 1.0f / 2048.0f);
    EXPECT_EQ(frame.origin.w, 7.0f);
    mBasis expected;
    expected.SetHPR(45.25f, -30.0f, 0.0f);
    for (int row = 0; row < 3; ++row) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(frame[row][axis], expected[row][axis]) << row << "," << axis;
        }
    }
    EXPECT_EQ(std::u16string(buffer), text);
    // The eight characters fill elements 0 to 7 and the terminator element 8, so element 9 must
    // still hold the filler.
    EXPECT_EQ(buffer[text.size() + 1], u'#');
}

TEST(gcEventParams, LongTextIsCutTo127CharactersAndTheStreamStaysInStep)
{
    std::u16string text;
    for (int i = 0; i < 200; ++i) {
        // Each character differs from its neighbours, so a text shifted by one would not compare
        // equal.
        text.push_back(static_cast<char16_t>(0x3041 + i));
    }
    std::vector<uint8_t> bytes = WriteParams({0, 0, 0, 0}, nullptr, text);
    const int paramBits = s_writtenBits;
    // The spare elements let the test look at element 128, just behind the terminator, without
    // leaving the array.
    char16_t buffer[gcEventParams::kTextSize + 4];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    gcEventParams params;
    params.pText = buffer;
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    params.Read(in);
    EXPECT_FALSE(in.IsOverrun());
    // All 200 characters must be consumed although 127 are stored, or whatever follows in the
    // stream would be read from the wrong place.
    EXPECT_EQ(in.GetPosition(), paramBits);
    EXPECT_EQ(std::u16string(buffer, 127), text.substr(0, 127));
    EXPECT_EQ(buffer[127], 0);
    EXPECT_EQ(buffer[128], u'#');

    // Without a buffer the characters are read and dropped.
    gcEventParams dropped;
    cInStream again(bytes.data(), static_cast<int>(bytes.size()));
    dropped.Read(again);
    EXPECT_EQ(again.GetPosition(), in.GetPosition());
}

TEST(gcEventParams, TransformAbsentNullsTheFrameAndPresentWithoutFrameIsDropped)
{
    mOCS frame = mOCS::Identity();
    gcEventParams params;
    params.pTransform = &frame;
    const std::vector<uint8_t> none = WriteParams({0, 0, 0, 0}, nullptr, u"");
    cInStream in(none.data(), static_cast<int>(none.size()));
    params.Read(in);
    // Absence is reported by clearing the pointer; the frame it pointed to is not reset or
    // written.
    EXPECT_EQ(params.pTransform, nullptr);
    EXPECT_EQ(frame.origin.x, 0.0f);

    // A transform with no frame to receive it is read past; the text after it still arrives.
    const Transform transform{1.0f, 2.0f, 3.0f, 90.0f, 0.0f, 1.0f};
    const std::vector<uint8_t> bytes = WriteParams({0, 0, 0, 0}, &transform, u"ok");
    const int bits = s_writtenBits;
    char16_t buffer[gcEventParams::kTextSize] = {};
    gcEventParams receiver;
    receiver.pText = buffer;
    cInStream stream(bytes.data(), static_cast<int>(bytes.size()));
    receiver.Read(stream);
    EXPECT_EQ(receiver.pTransform, nullptr);
    EXPECT_EQ(stream.GetPosition(), bits);
    EXPECT_EQ(std::u16string(buffer), u"ok");
}

TEST(gcEventParams, TruncatedStreamLeavesATerminatedText)
{
    const std::vector<uint8_t> whole = WriteParams({0, 0, 0, 0}, nullptr, u"abcdefgh");
    char16_t buffer[gcEventParams::kTextSize];
    // Each prefix is tried, from no bytes at all to one byte short, and each of them must report
    // an overrun.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        // Refilled for every cut, so a terminator left by the previous pass cannot stand in for a
        // missing one.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        gcEventParams params;
        params.pText = buffer;
        cInStream in(part.data(), static_cast<int>(part.size()));
        params.Read(in);
        EXPECT_TRUE(in.IsOverrun());
        // Building the string searches for the terminator, so this line itself depends on Read
        // having written one.
        const std::u16string got(buffer);
        EXPECT_LE(got.size(), 8u);
    }
}

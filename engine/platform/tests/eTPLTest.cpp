/*
 * Feeds texture files built in memory to the eTPL reader and checks that it copies out the texels
 * of a single RGB5A3 image of the requested size and refuses other input. The reader follows
 * offsets from the file header to the image table, then to the image header and the texels, so the
 * malformed cases break that chain one link at a time.
 */
#include "engine/platform/eTPL.h"

#include "engine/platform/tests/TPLFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(eTPL, ReadsTheSingleImageTexels)
{
    const std::vector<unsigned char> file = tpltest::WriteRGB5A3(48, 48, 3);
    std::vector<unsigned char> dest(48 * 48 * 2, 0);
    eTPLMemorySource source(file.data(), file.size());
    ASSERT_TRUE(eTPL::ReadRGB5A3(source, 48, 48, dest.data()));
    EXPECT_EQ(dest, tpltest::Texels(48, 48, 3));

    // The records decode field by field, big-endian.
    const eTPL::FileHeader header = eTPL::DecodeFileHeader(file.data());
    EXPECT_EQ(header.magic, 0x0020AF30u);
    EXPECT_EQ(header.imageCount, 1u);
    EXPECT_EQ(header.imageTableOffset, 12u);
    const eTPL::ImageEntry entry = eTPL::DecodeImageEntry(file.data() + 12);
    EXPECT_EQ(entry.imageHeaderOffset, 32u);
    const eTPL::ImageHeader image = eTPL::DecodeImageHeader(file.data() + 32);
    EXPECT_EQ(image.width, 48);
    EXPECT_EQ(image.height, 48);
    EXPECT_EQ(image.format, 5u);
    EXPECT_EQ(image.dataOffset, 96u);
}

TEST(eTPL, RefusesFilesOfAnotherShapeOrCutShort)
{
    using Bytes = std::vector<unsigned char>;
    // This file is 160 bytes: headers up to 96, then 8 * 4 * 2 = 64 bytes of texels. The edits
    // below patch it at fixed positions.
    const Bytes good = tpltest::WriteRGB5A3(8, 4, 1);
    auto edit = [&](std::function<void(Bytes&)> change) {
        Bytes file = good;
        change(file);
        return file;
    };
    // The wrapping offsets are chosen to pass a careless 32-bit bounds check: 0xFFFFFFF0 plus 64
    // bytes of texels wraps to 48, which lies inside the file.
    struct Case
    {
        std::string name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 12)},
        {"no image", edit([](Bytes& f) { tpltest::Put32(f, 4, 0); })},
        {"two images", tpltest::Write({tpltest::Image{8, 4, 5, tpltest::Texels(8, 4, 1)},
                                       tpltest::Image{8, 4, 5, tpltest::Texels(8, 4, 1)}})},
        {"table past the end", edit([](Bytes& f) { tpltest::Put32(f, 8, static_cast<std::uint32_t>(f.size() - 4)); })},
        {"table offset wraps", edit([](Bytes& f) { tpltest::Put32(f, 8, 0xFFFFFFFC); })},
        {"image header past the end", edit([](Bytes& f) { tpltest::Put32(f, 12, 0xFFFFFFF8); })},
        {"wrong width", edit([](Bytes& f) { tpltest::Put16(f, 34, 16); })},
        {"wrong height", edit([](Bytes& f) { tpltest::Put16(f, 32, 8); })},
        {"wrong format", edit([](Bytes& f) { tpltest::Put32(f, 36, 4); })},
        {"texels cut short", Bytes(good.begin(), good.end() - 1)},
        {"texels offset wraps", edit([](Bytes& f) { tpltest::Put32(f, 40, 0xFFFFFFF0); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 64 bytes for the image and 16 guard bytes behind it.
        Bytes dest(8 * 4 * 2 + 16, 0xCD);
        eTPLMemorySource source(c.file.data(), c.file.size());
        EXPECT_FALSE(eTPL::ReadRGB5A3(source, 8, 4, dest.data()));
        // Nothing lands past the image's size.
        EXPECT_EQ(dest.back(), 0xCD);
    }
    std::vector<unsigned char> dest(64);
    eTPLMemorySource source(good.data(), good.size());
    EXPECT_FALSE(eTPL::ReadRGB5A3(source, 0, 4, dest.data()));
    // The product of -8 and -4 is 32, the texel count of the good file, so checking the area alone
    // would not catch it.
    EXPECT_FALSE(eTPL::ReadRGB5A3(source, -8, -4, dest.data()));
}

} // namespace

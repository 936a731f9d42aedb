/*
 * Walks a texture file by its stored offsets, from file header to image table entry to image
 * header to texels. ReadRGB5A3 drives the walk through an eTPLSource and decodes each raw record
 * before using its offset. A mismatch or short read ends it with false.
 */
#include "engine/platform/eTPL.h"

#include "core/system/cByteOrder.h"

#include <cstring>

bool eTPLMemorySource::Read(std::uint32_t offset, void* dest, std::uint32_t count)
{
    // Comparing count with the remainder avoids a sum that could wrap: size 100, offset 96 and
    // count 8 leave 4 bytes, so it fails.
    if (offset > m_nSize || count > m_nSize - offset) {
        return false;
    }
    if (count != 0) {
        std::memcpy(dest, m_pData + offset, count);
    }
    return true;
}

eTPL::FileHeader eTPL::DecodeFileHeader(const unsigned char* bytes)
{
    return FileHeader{cLoadBE32(bytes), cLoadBE32(bytes + 4), cLoadBE32(bytes + 8)};
}

eTPL::ImageEntry eTPL::DecodeImageEntry(const unsigned char* bytes)
{
    return ImageEntry{cLoadBE32(bytes), cLoadBE32(bytes + 4)};
}

eTPL::ImageHeader eTPL::DecodeImageHeader(const unsigned char* bytes)
{
    return ImageHeader{cLoadBE16(bytes), cLoadBE16(bytes + 2), cLoadBE32(bytes + 4), cLoadBE32(bytes + 8)};
}

bool eTPL::ReadRGB5A3(eTPLSource& source, int width, int height, void* dest)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        return false;
    }
    // Shared by all three records; the file header's 12 bytes are enough for each.
    unsigned char bytes[FILE_HEADER_SIZE];
    if (!source.Read(0, bytes, FILE_HEADER_SIZE)) {
        return false;
    }
    const FileHeader file = DecodeFileHeader(bytes);
    if (file.imageCount != 1 || !source.Read(file.imageTableOffset, bytes, IMAGE_ENTRY_SIZE)) {
        return false;
    }
    const ImageEntry entry = DecodeImageEntry(bytes);
    if (!source.Read(entry.imageHeaderOffset, bytes, IMAGE_HEADER_SIZE)) {
        return false;
    }
    const ImageHeader image = DecodeImageHeader(bytes);
    if (image.width != width || image.height != height || image.format != FORMAT_RGB5A3) {
        return false;
    }
    // Two bytes per texel: 48 x 48 gives 4608 bytes.
    const std::uint32_t size = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 2;
    return source.Read(image.dataOffset, dest, size);
}

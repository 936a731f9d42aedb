/*
 * Walks a texture palette file from its file header through the image table to the image header,
 * decoding a record only once its bytes were read whole, so an offset that leaves the file ends in
 * false.
 */
#include "engine/platform/media/eTPLImage.h"

#include "core/files/cFileSystem.h"

eTPLFileSource::eTPLFileSource(cFileHandle* file) : m_pFile(file), m_nSize(cFileSystem::GetSize(file)) {}

bool eTPLFileSource::Read(std::uint32_t offset, void* dest, std::uint32_t count)
{
    // Subtracting keeps a huge count from wrapping round the test: with 100 bytes and offset 90,
    // at most 10 may be read.
    if (offset > m_nSize || count > m_nSize - offset) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    cFileSystem::SetCurrentPos(m_pFile, offset);
    return cFileSystem::Read(m_pFile, dest, count) == count;
}

bool eTPLImage::ReadHeader(eTPLSource& source, eTPL::ImageHeader* image)
{
    unsigned char bytes[kImageHeaderReadSize];
    if (!source.Read(0, bytes, eTPL::FILE_HEADER_SIZE)) {
        return false;
    }
    const eTPL::FileHeader file = eTPL::DecodeFileHeader(bytes);
    if (file.imageCount != 1 || !source.Read(file.imageTableOffset, bytes, eTPL::IMAGE_ENTRY_SIZE)) {
        return false;
    }
    const eTPL::ImageEntry entry = eTPL::DecodeImageEntry(bytes);
    if (!source.Read(entry.imageHeaderOffset, bytes, kImageHeaderReadSize)) {
        return false;
    }
    *image = eTPL::DecodeImageHeader(bytes);
    return image->format == eTPL::FORMAT_RGB5A3;
}

std::uint64_t eTPLImage::TexelSize(const eTPL::ImageHeader& image)
{
    // The wide first factor makes the whole product 64-bit.
    return std::uint64_t{image.width} * image.height * 2;
}

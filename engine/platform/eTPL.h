#pragma once
// Reader of texture palette files (TPL): a file header, a table of image entries and, per image,
// a header and its texels. All words are big-endian.

#include <cstddef>
#include <cstdint>

// Where the bytes of a texture palette file come from.
class eTPLSource
{
public:
    virtual ~eTPLSource() = default;
    // Copies count bytes from the file offset into dest; false unless all of them were there.
    virtual bool Read(std::uint32_t offset, void* dest, std::uint32_t count) = 0;
};

// A texture palette file held in memory.
class eTPLMemorySource : public eTPLSource
{
public:
    eTPLMemorySource(const void* data, std::size_t size)
        : m_pData(static_cast<const unsigned char*>(data)), m_nSize(size)
    {
    }
    // eTPLSource::Read.
    bool Read(std::uint32_t offset, void* dest, std::uint32_t count) override;

private:
    const unsigned char* m_pData;
    std::size_t m_nSize;
};

class eTPL
{
public:
    static constexpr std::uint32_t FILE_HEADER_SIZE = 12;
    static constexpr std::uint32_t IMAGE_ENTRY_SIZE = 8;
    static constexpr std::uint32_t IMAGE_HEADER_SIZE = 12;
    static constexpr std::uint32_t FORMAT_RGB5A3 = 5;

    // The file header: magic word, number of images, offset of the image table.
    struct FileHeader
    {
        std::uint32_t magic;
        std::uint32_t imageCount;
        std::uint32_t imageTableOffset;
    };
    // One entry of the image table: offsets of the image header and of the palette header.
    struct ImageEntry
    {
        std::uint32_t imageHeaderOffset;
        std::uint32_t paletteHeaderOffset;
    };
    // The leading fields of an image header.
    struct ImageHeader
    {
        std::uint16_t height;
        std::uint16_t width;
        std::uint32_t format;
        std::uint32_t dataOffset;
    };

    // Decode the records from their file bytes (FILE_HEADER_SIZE, IMAGE_ENTRY_SIZE, IMAGE_HEADER_SIZE).
    static FileHeader DecodeFileHeader(const unsigned char* bytes);
    static ImageEntry DecodeImageEntry(const unsigned char* bytes);
    static ImageHeader DecodeImageHeader(const unsigned char* bytes);

    // Reads the texels (width x height x 2 bytes) of a file that holds exactly one RGB5A3 image of
    // the given size into dest. False when the file has another shape or any read falls short;
    // dest may then hold part of the texels.
    static bool ReadRGB5A3(eTPLSource& source, int width, int height, void* dest);
};

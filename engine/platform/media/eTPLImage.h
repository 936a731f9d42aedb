#pragma once
// The single-image texture palette files of the HOME button icon and the safety screen: a disc file as a
// source of bytes, every read checked against the file's size, and the header walk both readers share.

#include "engine/platform/eTPL.h"

class cFileHandle;

// An open disc file read through the file system; reads past its end fail instead of running over.
class eTPLFileSource : public eTPLSource
{
public:
    explicit eTPLFileSource(cFileHandle* file);
    // eTPLSource::Read.
    bool Read(std::uint32_t offset, void* dest, std::uint32_t count) override;
    std::uint32_t GetSize() const { return m_nSize; }

private:
    cFileHandle* m_pFile;
    std::uint32_t m_nSize;
};

class eTPLImage
{
public:
    // Bytes of the image header that are read (its leading fields and the rest of the record).
    static constexpr std::uint32_t kImageHeaderReadSize = 36;

    // Walks file header, image table and image header of a file that must hold exactly one image of the
    // 16-bit format 5; false when a record is short or the file has another shape.
    static bool ReadHeader(eTPLSource& source, eTPL::ImageHeader* image);
    // Bytes of the image's 16-bit texels; 0 for an empty image.
    static std::uint64_t TexelSize(const eTPL::ImageHeader& image);
};

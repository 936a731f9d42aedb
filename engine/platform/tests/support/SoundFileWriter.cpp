/*
 * Builds audio files in memory for tests, with sizes that can be made to disagree with the data on
 * purpose. SoundFile nests its blocks: a header, then a resource block around the sound data,
 * which holds its own object part, options and samples. MusFile uses none of that framing and
 * yields plain bytes.
 */
#include "engine/platform/tests/support/SoundFileWriter.h"

using snowtools::ChunkFileWriter;

namespace sndfile {

void Header(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(1);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Name(name);
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

void SoundDataBlock(ChunkFileWriter& w, const std::string& name, const Options& o, const Samples& s)
{
    w.BeginBlock(o.version);
    w.BeginBlock(1); // cObject
    w.BeginBlock(1); // cNamed
    w.Name(name);
    w.EndBlock();
    w.EndBlock();
    w.S32(o.length);
    w.U32(o.wordA);
    w.U32(o.wordB);
    w.F32(o.volume);
    w.Bool(o.loop);
    // Fields are left out by version, in the middle of the layout: version 2 writes none of the
    // three, 3 adds maxInstances, 4 minDistance and 5 option.
    if (o.version >= 5) {
        w.Bool(o.option);
    }
    w.Bool(o.streamed);
    w.F32(o.maxDistance);
    if (o.version >= 4) {
        w.F32(o.minDistance);
    }
    if (o.version >= 3) {
        w.U8(o.maxInstances);
    }
    if (s.block) {
        w.BeginBlock(s.blockVersion);
        w.Bool(s.present);
        if (s.present && !o.streamed) {
            for (uint16_t word : s.adpcm) {
                w.U16(word);
            }
            const uint32_t size = static_cast<uint32_t>(s.size < 0 ? static_cast<int64_t>(s.data.size()) : s.size);
            w.U32(size);
            // Follows the declared size, not the bytes: the 64 default bytes give size 64 and end
            // 128, while a size set to 10 gives end 20 although all the data is still written.
            w.U32(static_cast<uint32_t>(s.end < 0 ? 2 * static_cast<int64_t>(size) : s.end));
            w.Bytes(s.data.data(), s.data.size());
        }
        w.EndBlock();
    }
    w.EndBlock();
}

ChunkFileWriter SoundFile(const std::string& name, const Options& options, const Samples& samples, uint32_t mapVersion)
{
    ChunkFileWriter w;
    w.BeginFile();
    Header(w, name);
    w.BeginBlock(mapVersion);
    SoundDataBlock(w, name, options, samples);
    w.EndBlock();
    w.EndFile();
    return w;
}

std::vector<uint8_t> MusFile(const std::vector<uint8_t>& data, int64_t declaredLength)
{
    ChunkFileWriter w;
    // Words 0x0100 to 0x0113; with the length after them the header takes 40 + 4 = 44 bytes.
    for (uint16_t word = 0; word < 20; ++word) {
        w.U16(static_cast<uint16_t>(0x0100 + word));
    }
    w.U32(static_cast<uint32_t>(declaredLength < 0 ? static_cast<int64_t>(data.size()) : declaredLength));
    std::vector<uint8_t> bytes = w.Data();
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::vector<uint8_t> Pattern(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // i * 7 alone would repeat every 256 bytes; i / 251 breaks that, so byte 256 is (1792 + 1)
        // & 0xFF = 1 where byte 0 is 0.
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

} // namespace sndfile

// Writes the seed inputs of the fuzz targets. Each seed is what the target's harness expects; the
// layouts of the data-file seeds follow the classes that fuzz/DataFileFuzz.cpp registers.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// fLeaf (744): block version 1 with a word, a bool byte, a float and a half word.
void Leaf(ChunkFileWriter& w, uint32_t word)
{
    w.BeginObject(744, 1);
    w.U32(word);
    w.Bool(true);
    w.F32(0.5f);
    w.U16(7);
    w.EndBlock();
}

// fDerived (745): block version 1 or 2: fLeaf's block, a word, and from version 2 a child object.
void Derived(ChunkFileWriter& w, int depth)
{
    w.BeginObject(745, 2);
    w.BeginBlock(1);
    w.U32(1);
    w.Bool(false);
    w.F32(2.0f);
    w.U16(3);
    w.EndBlock();
    w.U32(9);
    if (depth > 0) {
        Derived(w, depth - 1);
    } else {
        Leaf(w, 5);
    }
    w.EndBlock();
}

// fList (747): block version 1 with a count and that many objects.
void List(ChunkFileWriter& w)
{
    w.BeginObject(747, 1);
    w.U32(6);
    Leaf(w, 1);
    w.NoObject();
    w.BeginObject(746, 1); // abstract: skipped
    w.U32(0);
    w.EndBlock();
    w.BeginObject(748, 1); // creation fails: skipped
    w.EndBlock();
    w.BeginObject(900, 1); // outside the type table: skipped
    w.EndBlock();
    Derived(w, 1);
    w.EndBlock();
}

bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const ChunkFileWriter& w)
{
    std::vector<uint8_t> bytes{mode};
    bytes.insert(bytes.end(), w.Data().begin(), w.Data().end());
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool DataFileSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    {
        ChunkFileWriter w;
        w.BeginFile();
        Leaf(w, 42);
        Leaf(w, 43);
        w.EndFile();
        ok = Save(folder, "leaves.bin", 0x00, w) && ok;
    }
    {
        ChunkFileWriter w;
        w.BeginFile(true);
        Derived(w, 3);
        w.NoObject();
        Derived(w, 0);
        w.EndFile();
        ok = Save(folder, "derived.bin", 0x00, w) && ok;
    }
    {
        ChunkFileWriter w;
        w.BeginFile();
        List(w);
        List(w);
        Leaf(w, 1);
        w.EndFile();
        ok = Save(folder, "list.bin", 0x24, w) && ok; // mode bits choose a skip on the third read
    }
    {
        // The header is added by the harness (mode bit 0).
        ChunkFileWriter w;
        w.BeginBlock(1);
        Derived(w, 1);
        w.EndBlock();
        ok = Save(folder, "noheader.bin", 0x01, w) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    const std::filesystem::path dataFile = root / "DataFileFuzz";
    std::error_code error;
    std::filesystem::create_directories(dataFile, error);
    if (error || !DataFileSeeds(dataFile)) {
        std::fprintf(stderr, "could not write the seeds under %s\n", root.c_str());
        return 1;
    }
    return 0;
}

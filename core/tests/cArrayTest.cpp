/*
 * Checks how the array container stores, copies and releases its elements and how it reads them
 * from bit streams and data-file blocks. The arrays under test usually live in a pool of their
 * own: the pool's used size shows whether storage went back, and the pool found from an element
 * pointer shows where it came from. For data files, the fixture writes one block with a marker
 * behind it, then opens the file and hands the block to the test's lambda. The explicit
 * instantiations make the compiler build the members of cArray for those element types even where
 * no test calls them.
 */
#include "core/containers/cArray.h"
#include "core/memory/cMemPool.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/text/cStrW.h"
#include "core/text/cXML.h"
#include "core/tests/DataFileFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The instances whose element types the core defines.
template class cArray<bool>;
template class cArray<char>;
template class cArray<char16_t>;
template class cArray<short>;
template class cArray<unsigned short>;
template class cArray<unsigned char>;
template class cArray<unsigned int>;
template class cArray<float>;
template class cArray<cArray<char>>;
template class cArray<cArray<char16_t>>;
template class cArray<cArray<unsigned char>>;
template class cArray<cArray<float>>;
template class cArray<cStrW>;
template class cArray<cArray<cStrW>>;
template class cArray<cXML::cElement*>;

namespace {

// Records construction and destruction, to show what an array builds and destroys.
struct Tracked
{
    // Values in the order of destruction. Temporaries are logged too, so a test clears the list
    // right before the step it examines.
    static std::vector<int> s_destroyed;
    static int s_live;
    int value;
    Tracked(int v = 0) : value(v) { ++s_live; }
    // Copies count as live objects as well; otherwise their destructors would push the count below
    // zero.
    Tracked(const Tracked& other) : value(other.value) { ++s_live; }
    // Assignment neither starts nor ends an object, so it leaves the count alone.
    Tracked& operator=(const Tracked& other) = default;
    ~Tracked()
    {
        --s_live;
        s_destroyed.push_back(value);
    }
};
std::vector<int> Tracked::s_destroyed;
int Tracked::s_live = 0;

// An alignment of 16 is stricter than the 8 bytes of the count word, so the elements cannot always
// follow that word at the start of a block.
struct alignas(16) Vec4
{
    float x, y, z, w;
};

// A pool with an array object living in it, as inside a data object.
template <typename A> struct PooledArray
{
    cDynamicMemPool pool;
    A* array;
    explicit PooledArray(const char* name, unsigned int size = 0x10000) : pool(name, size, 0)
    {
        // The array object itself must lie in the pool, because an array draws its storage from
        // the pool that holds it.
        array = new (&pool, nullptr, 0) A;
    }
    // This body runs before the pool member is destroyed, so the array can still give its storage
    // back.
    ~PooledArray() { delete array; }
    // The figure includes the array object, so tests compare it with a baseline taken after
    // construction, not with zero.
    unsigned int Used() const { return const_cast<cDynamicMemPool&>(pool).GetAllocator()->GetUsedSize(); }
};

// An empty array has a null data pointer and size 0, which makes an empty range and so an empty
// vector.
std::vector<int> Values(const cArray<int>& a)
{
    return std::vector<int>(a.GetData(), a.GetData() + a.GetSize());
}

} // namespace

TEST(cArray, IsOnePointerWithTheCountInTheWordBeforeTheElements)
{
    // With room for one pointer only, the object cannot hold a count; it has to travel with the
    // storage.
    static_assert(sizeof(cArray<int>) == sizeof(void*));
    static_assert(sizeof(cArray<cArray<char>>) == sizeof(void*));
    cArray<int> empty;
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.GetData(), nullptr);
    empty.RemoveAll();
    EXPECT_EQ(empty.GetData(), nullptr);

    PooledArray<cArray<int>> p("ArrayLayout");
    cArray<int>& a = *p.array;
    ASSERT_TRUE(a.SetSize(3, 7));
    // One pointer-sized word back from the first element.
    const auto* word = reinterpret_cast<const std::uintptr_t*>(a.GetData()) - 1;
    EXPECT_EQ(*word, 3u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.GetData()) % 8, 0u);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(a.GetData()), &p.pool);
    EXPECT_EQ(a.GetAlignment(), alignof(int));

    // Readers mask off the two top bits of the 30-bit count.
    *const_cast<std::uintptr_t*>(word) |= 0xC0000000u;
    // The word is now 0xC0000003 and must still count as 3. The bits are cleared again before the
    // array releases its storage, since the bits from 30 up are where an aligned array records its
    // gap.
    EXPECT_EQ(a.GetSize(), 3);
    *const_cast<std::uintptr_t*>(word) &= 0x3FFFFFFFu;
}

TEST(cArray, SetSizeKeepsThePrefixAppendsFillAndReusesStorageForTheSameSize)
{
    PooledArray<cArray<int>> p("ArraySetSize");
    cArray<int>& a = *p.array;
    // Taken while the array is empty, so it covers the array object and no element storage.
    const unsigned int baseline = p.Used();

    ASSERT_TRUE(a.SetSize(5, 1));
    for (int i = 0; i < 5; ++i) {
        a[i] = i * 10;
    }
    const int* five = a.GetData();
    // The size does not change, so the fill value 99 must not appear anywhere.
    ASSERT_TRUE(a.SetSize(5, 99));
    EXPECT_EQ(a.GetData(), five);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 10, 20, 30, 40}));

    ASSERT_TRUE(a.SetSize(3, 99));
    EXPECT_EQ(Values(a), (std::vector<int>{0, 10, 20}));
    // The 30 and 40 cut off by the shrink do not come back: the new places get the fill value 8.
    ASSERT_TRUE(a.SetSize(5, 8));
    EXPECT_EQ(Values(a), (std::vector<int>{0, 10, 20, 8, 8}));
    // The fill value is a reference into the block being replaced, so it must be used before that
    // block is freed. Here a[1] is 10, and 10 must arrive at the end.
    ASSERT_TRUE(a.SetSize(a.GetSize() + 1, a[1])); // appending a copy of one of its own elements
    EXPECT_EQ(Values(a), (std::vector<int>{0, 10, 20, 8, 8, 10}));

    // A negative size empties the array just as zero does.
    for (int n : {0, -1}) {
        ASSERT_TRUE(a.SetSize(2, 4));
        ASSERT_TRUE(a.SetSize(n, 4));
        EXPECT_EQ(a.GetSize(), 0);
        EXPECT_EQ(a.GetData(), nullptr);
        EXPECT_EQ(p.Used(), baseline); // every old block went back
    }
}

TEST(cArray, ElementsAreConstructedCopiedAndDestroyedInIndexOrder)
{
    // The counter is static, so it is reset here to make the counts below start from zero.
    Tracked::s_live = 0;
    {
        // The inner scope destroys the array before the last check of the live count.
        PooledArray<cArray<Tracked>> p("ArrayTracked");
        cArray<Tracked>& a = *p.array;
        ASSERT_TRUE(a.SetSize(4, Tracked(1)));
        for (int i = 0; i < 4; ++i) {
            // Each element carries its index, which makes the order of destruction readable from
            // the log.
            a[i].value = i;
        }
        EXPECT_EQ(Tracked::s_live, 4);
        // The first SetSize logged its own fill temporary; clearing leaves just what the shrink
        // destroys.
        Tracked::s_destroyed.clear();
        ASSERT_TRUE(a.SetSize(2, Tracked(9)));
        // The old four go in order once the two kept ones are copied; the fill temporary goes last.
        EXPECT_EQ(Tracked::s_destroyed, (std::vector<int>{0, 1, 2, 3, 9}));
        EXPECT_EQ(Tracked::s_live, 2);
        Tracked::s_destroyed.clear();
        a.RemoveAll();
        EXPECT_EQ(Tracked::s_destroyed, (std::vector<int>{0, 1}));
        EXPECT_EQ(Tracked::s_live, 0);
        ASSERT_TRUE(a.SetSize(3, Tracked(5)));
    }
    EXPECT_EQ(Tracked::s_live, 0); // the deleting destructor took the last three
}

TEST(cArray, AssignmentReusesEqualStorageAndOtherwiseAllocatesFromTheDestinationPool)
{
    PooledArray<cArray<int>> source("ArraySource");
    PooledArray<cArray<int>> dest("ArrayDest");
    ASSERT_TRUE(source.array->SetSize(3, 1));
    (*source.array)[2] = 5;

    // Both arrays now hold three elements, which is the condition for keeping the destination's
    // storage.
    ASSERT_TRUE(dest.array->SetSize(3, 0));
    const int* storage = dest.array->GetData();
    *dest.array = *source.array;
    EXPECT_EQ(dest.array->GetData(), storage);
    EXPECT_EQ(Values(*dest.array), (std::vector<int>{1, 1, 5}));

    // The source grows to 1, 1, 5, 6 while the destination still has room for three, so the
    // assignment must allocate, and from the destination's pool rather than the source's.
    ASSERT_TRUE(source.array->SetSize(4, 6));
    *dest.array = *source.array;
    EXPECT_EQ(Values(*dest.array), (std::vector<int>{1, 1, 5, 6}));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(dest.array->GetData()), &dest.pool);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(source.array->GetData()), &source.pool);

    const int* before = dest.array->GetData();
    *dest.array = *dest.array; // self-assignment takes the equal-size path
    EXPECT_EQ(dest.array->GetData(), before);
    EXPECT_EQ(Values(*dest.array), (std::vector<int>{1, 1, 5, 6}));

    // The copy constructor draws from the pool that holds the new array.
    auto* copy = new (&dest.pool, nullptr, 0) cArray<int>(*source.array);
    EXPECT_EQ(Values(*copy), (std::vector<int>{1, 1, 5, 6}));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetData()), &dest.pool);
    // Deleted while its pool still exists, as the pool goes at the end of the test.
    delete copy;

    cArray<int> empty;
    *dest.array = empty;
    EXPECT_EQ(dest.array->GetData(), nullptr);
}

TEST(cArray, NestedArraysCopyDeeplyAndGoBackWithTheirOwner)
{
    PooledArray<cArray<cArray<char>>> p("ArrayNested");
    const unsigned int baseline = p.Used();
    {
        cArray<cArray<char>>& a = *p.array;
        ASSERT_TRUE(a.SetSize(2, cArray<char>()));
        ASSERT_TRUE(a[0].SetSize(3, 'x'));
        ASSERT_TRUE(a[1].SetSize(1, 'y'));

        auto* copy = new (&p.pool, nullptr, 0) cArray<cArray<char>>(a);
        ASSERT_EQ(copy->GetSize(), 2);
        // Each inner array needs storage of its own. If the copy shared the pointer, both owners
        // would free the same block, and the 'z' written below would show up in the original.
        EXPECT_NE((*copy)[0].GetData(), a[0].GetData());
        (*copy)[0][0] = 'z';
        EXPECT_EQ(a[0][0], 'x');
        EXPECT_EQ((*copy)[1][0], 'y');
        delete copy;
        // Removing the outer elements must run their destructors too, or the inner blocks would
        // keep the used size above the baseline.
        a.RemoveAll();
    }
    EXPECT_EQ(p.Used(), baseline);
}

TEST(cArray, SixteenAlignedElementsRecordTheirGapAndReleaseFromTheBlockStart)
{
    PooledArray<cArray<Vec4>> p("ArrayAligned");
    const unsigned int baseline = p.Used();
    std::vector<cArray<Vec4>*> arrays;
    // Indexed by the gap, to prove that the loop met both layouts.
    bool seen[2] = {false, false};
    std::vector<void*> spacers;
    for (int n = 1; n <= 24; ++n) {
        // Spacers of varying size move the next block start between the two 8-byte phases.
        spacers.push_back(p.pool.GetAllocator()->Malloc(8 * (n % 3 + 1), 8, nullptr, 0));
        auto* a = new (&p.pool, nullptr, 0) cArray<Vec4>;
        ASSERT_TRUE(a->SetSize(n, Vec4{1, 2, 3, static_cast<float>(n)}));
        arrays.push_back(a);
        const auto address = reinterpret_cast<std::uintptr_t>(a->GetData());
        EXPECT_EQ(address % 16, 0u);
        const std::uintptr_t word = *(reinterpret_cast<const std::uintptr_t*>(a->GetData()) - 1);
        // The bits above the 30-bit count hold the gap in 8-byte steps. A block at 0x1008 has its
        // count word there and elements at 0x1010, gap 0; a block at 0x1000 also puts the elements
        // at 0x1010, with the count word at 0x1008 and gap 1.
        const int gap = static_cast<int>(word >> 30);
        // Stops the test before a larger gap could index past the end of seen.
        ASSERT_LE(gap, 1);
        seen[gap] = true;
        EXPECT_EQ(a->GetSize(), n);
        EXPECT_EQ(static_cast<void*>(cArrayBlock::GetBlockStart(a->GetData())),
                  reinterpret_cast<void*>(address - 8 * (gap + 1)));
        EXPECT_EQ((*a)[n - 1].w, static_cast<float>(n));
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both block starts should occur";
    for (auto* a : arrays) {
        delete a;
    }
    // The spacers came from the same pool, so they must go back as well before the used size can
    // match the baseline.
    for (void* spacer : spacers) {
        p.pool.GetAllocator()->Free(spacer);
    }
    EXPECT_EQ(p.Used(), baseline);
}

TEST(cArray, StorageThatCannotBeHadLeavesTheArrayUnchanged)
{
    // The pool has 1024 bytes: enough for four ints, while the 100000 asked for below would take
    // 400000.
    PooledArray<cArray<int>> p("ArrayTiny", 0x400);
    cArray<int>& a = *p.array;
    ASSERT_TRUE(a.SetSize(4, 3));
    const int* storage = a.GetData();
    EXPECT_FALSE(a.SetSize(100000, 1)); // the pool is far too small
    EXPECT_EQ(a.GetData(), storage);
    EXPECT_EQ(Values(a), (std::vector<int>{3, 3, 3, 3}));

    // Counts beyond 30 bits, or blocks beyond what an allocator can be asked for, get no storage.
    EXPECT_EQ(a.Allocate(0x40000000), nullptr);
    // Zero and negative counts get no block either, in keeping with the null data pointer of an
    // empty array.
    EXPECT_EQ(a.Allocate(0), nullptr);
    EXPECT_EQ(a.Allocate(-3), nullptr);
    cArray<cStrW> wide;
    // 0x3FFFFFFF is the largest count that fits in 30 bits, so here the size of the block has to
    // be refused, not the count.
    EXPECT_EQ(wide.Allocate(0x3FFFFFFF), nullptr); // 512 GB
    EXPECT_EQ(wide.Allocate(8388607), nullptr);    // just under 4 GB with the count word: too much for the heap
}

TEST(cArray, AnArrayNoPoolHoldsUsesTheMainHeap)
{
    // This array lives on the stack, outside any pool, and so its elements belong to no pool
    // either.
    cArray<float> a;
    ASSERT_TRUE(a.SetSize(3, 1.5f));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(a.GetData()), nullptr);
    EXPECT_EQ(a[2], 1.5f);
}

namespace {

// Writes an array of texts as the stream form: outer count, then per text its count and bytes.
int WriteTexts(cOutStream& out, const std::vector<std::string>& texts)
{
    out.Write(static_cast<int>(texts.size()), 32, true);
    for (const std::string& text : texts) {
        out.Write(static_cast<int>(text.size()), 32, true);
        for (char c : text) {
            // Going through unsigned char passes the byte 0xE9 as 233, where a signed char would
            // give -23.
            out.Write(static_cast<int>(static_cast<unsigned char>(c)), 8, true);
        }
    }
    // The caller hands this length to the reader, so that the stream ends where the data does and
    // not at the end of the buffer.
    return out.GetByteSize();
}

std::vector<std::string> Texts(const cArray<cArray<char>>& a)
{
    std::vector<std::string> texts;
    for (int i = 0; i < a.GetSize(); ++i) {
        // Built from a pointer range, so no terminator is needed and an empty array gives an empty
        // string.
        texts.emplace_back(a[i].GetData(), a[i].GetData() + a[i].GetSize());
    }
    return texts;
}

} // namespace

TEST(cArray, ArraysOfTextsReadFromBitStreams)
{
    PooledArray<cArray<cArray<char>>> p("ArrayStream");
    cArray<cArray<char>>& a = *p.array;
    unsigned char buffer[256] = {};
    // The empty text consists of its zero count alone; a reader that mishandled it would lose step
    // with the two texts behind it. The third holds bytes outside printable ASCII.
    const std::vector<std::string> texts = {"ab", "", "\x01\xE9z", "q"};
    cOutStream out(buffer, sizeof(buffer));
    // 26 bytes: 4 for the outer count, then 6, 4, 7 and 5 for the texts with their counts.
    const int size = WriteTexts(out, texts);

    cInStream in(buffer, size);
    ASSERT_TRUE(a.Read(in));
    EXPECT_EQ(Texts(a), texts);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(a[2].GetData()), &p.pool);

    // Reading a shorter list over it resizes both levels.
    cOutStream out2(buffer, sizeof(buffer));
    const int size2 = WriteTexts(out2, {"xyz"});
    cInStream in2(buffer, size2);
    ASSERT_TRUE(a.Read(in2));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"xyz"}));
}

TEST(cArray, ImplausibleOrTruncatedStreamCountsFailTheRead)
{
    PooledArray<cArray<cArray<char>>> p("ArrayStreamBad");
    cArray<cArray<char>>& a = *p.array;
    // The array starts out holding "kk", so that a refused read which still changed something
    // would be noticed.
    ASSERT_TRUE(a.SetSize(1, cArray<char>()));
    ASSERT_TRUE(a[0].SetSize(2, 'k'));
    const unsigned int used = p.Used();

    unsigned char buffer[64] = {};
    {
        // A count of a billion texts in a few bytes: refused before any storage is asked for.
        cOutStream out(buffer, sizeof(buffer));
        out.Write(1000000000, 32, true);
        cInStream in(buffer, out.GetByteSize());
        EXPECT_FALSE(a.Read(in));
        EXPECT_EQ(Texts(a), (std::vector<std::string>{"kk"}));
        EXPECT_EQ(p.Used(), used);
    }
    for (int count : {-1, static_cast<int>(0x80000000u), -5}) {
        // A count with bit 31 set is damage, not an empty list: refused, the array unchanged.
        cOutStream out(buffer, sizeof(buffer));
        out.Write(count, 32, true);
        out.Write(0, 32, true);
        cInStream in(buffer, out.GetByteSize());
        EXPECT_FALSE(a.Read(in)) << count;
        EXPECT_EQ(Texts(a), (std::vector<std::string>{"kk"})) << count;
        EXPECT_EQ(p.Used(), used) << count;
    }
    {
        // A negative inner count.
        cOutStream out(buffer, sizeof(buffer));
        out.Write(1, 32, true);
        out.Write(-3, 32, true);
        cInStream in(buffer, out.GetByteSize());
        // Only the failure is checked from here on, not the contents: the outer count of one is
        // valid and the damage lies behind it.
        EXPECT_FALSE(a.Read(in));
    }
    {
        // An inner count beyond the stream.
        cOutStream out(buffer, sizeof(buffer));
        out.Write(1, 32, true);
        // The largest positive int passes a test of the sign, so it has to be compared with what
        // the stream still holds, which is nothing.
        out.Write(0x7FFFFFFF, 32, true);
        cInStream in(buffer, out.GetByteSize());
        EXPECT_FALSE(a.Read(in));
    }
    {
        // Characters cut off by the end of the stream.
        cOutStream out(buffer, sizeof(buffer));
        WriteTexts(out, {"abcdefgh"});
        // The full list takes 16 bytes. The reader gets 6: the outer count and two bytes of the
        // inner one.
        cInStream in(buffer, 6);
        EXPECT_FALSE(a.Read(in));
    }
}

// ---- Reading from data files ---------------------------------------------------------------------

namespace {

// A surface-property pair: its fourth value exists from block version 2 on.
struct SurfacePair
{
    float v[4] = {0.3f, 0.5f, 0.1f, 0.01f};
    bool Read(cReadBlock& block)
    {
        // The chain stops at the first value that cannot be read, and the failure reaches the
        // array.
        bool ok = block.Read(v[0]) && block.Read(v[1]) && block.Read(v[2]);
        // In version 1 the fourth value is not in the file, so v[3] keeps its initial 0.01.
        if (ok && block.GetVersion() >= 2) {
            ok = block.Read(v[3]);
        }
        return ok;
    }
};

// A room-tree node, read field by field through the block.
struct TreeNode
{
    unsigned short first = 0, second = 0;
    float lo[3] = {}, hi[3] = {};
};

} // namespace

// Stands at global scope because it specialises a member of cReadBlock, and ahead of the tests
// because it must be declared before an array of TreeNode first uses it. It takes 28 bytes from
// the file: two 16-bit words and six floats.
template <> bool cReadBlock::Read<TreeNode>(TreeNode& node)
{
    bool ok = Read(node.first) && Read(node.second);
    for (float& f : node.lo) {
        ok = ok && Read(f);
    }
    for (float& f : node.hi) {
        ok = ok && Read(f);
    }
    return ok;
}

namespace {

class cArrayReadTest : public DataFileTest
{
protected:
    // Writes one block of the given version whose payload write() fills, then a marker word.
    template <typename Write> void Make(unsigned int version, Write write)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(version);
        write(w);
        w.EndBlock();
        // Written after EndBlock, so it lies directly behind the block and shows where reading
        // resumes.
        w.U32(kMarker);
        w.EndFile();
        m_path = Put("Data/array.dat", w);
    }

    // Opens the file and gives read() the block; checks that the reader stayed in step when it succeeded.
    template <typename Read> bool ReadBack(unsigned int version, Read read)
    {
        cFile file;
        EXPECT_TRUE(file.Open(m_path.c_str()));
        // The file's own block comes first; the tested block and the marker both lie inside it.
        cReadBlock outer(file, 1);
        bool ok;
        {
            cReadBlock block(file, version);
            ok = read(block);
            if (ok) {
                // Checked before Skip, which would hide bytes the reader left over or took from
                // beyond the block.
                EXPECT_EQ(file.GetCurrentPos(), block.GetEnd());
            }
            // After a failed read the position may be anywhere, so Skip moves to the block's end
            // and the marker can be checked in that case too.
            block.Skip();
        }
        unsigned int marker = 0;
        outer.Read(marker);
        EXPECT_EQ(marker, kMarker);
        return ok;
    }

    static constexpr unsigned int kMarker = 0x600DF00Du;
    std::string m_path;
};

} // namespace

TEST_F(cArrayReadTest, ElementsAreReadWithTheirOwnReadersAndTheBlockVersion)
{
    PooledArray<cArray<SurfacePair>> p("ArrayReadPairs");
    for (unsigned int version : {1u, 2u}) {
        Make(version, [&](snowtools::ChunkFileWriter& w) {
            w.U32(2);
            for (int i = 0; i < 2; ++i) {
                w.F32(1.0f + i);
                w.F32(2.0f + i);
                w.F32(3.0f + i);
                if (version >= 2) {
                    w.F32(4.0f + i);
                }
            }
        });
        // Emptying the array makes the read build new pairs instead of refilling old ones, so a
        // value missing from the file shows the initial one.
        p.array->RemoveAll();
        ASSERT_TRUE(ReadBack(version, [&](cReadBlock& b) { return p.array->Read(b); }));
        ASSERT_EQ(p.array->GetSize(), 2);
        // Written with i = 1, so it holds 2, 3, 4 and, in version 2, 5.
        const SurfacePair& second = (*p.array)[1];
        EXPECT_EQ(second.v[0], 2.0f);
        EXPECT_EQ(second.v[2], 4.0f);
        EXPECT_EQ(second.v[3], version >= 2 ? 5.0f : 0.01f) << version; // new pairs start at 0.01
    }

    PooledArray<cArray<TreeNode>> nodes("ArrayReadNodes");
    Make(1, [](snowtools::ChunkFileWriter& w) {
        w.U32(1);
        w.U16(7);
        // The top bit is set, so the value comes back as 32771 only if it is kept unsigned; as a
        // signed short it would be -32765.
        w.U16(0x8003);
        w.Vec3(-1, -2, -3);
        w.Vec3(1, 2, 3);
    });
    ASSERT_TRUE(ReadBack(1, [&](cReadBlock& b) { return nodes.array->Read(b); }));
    ASSERT_EQ(nodes.array->GetSize(), 1);
    EXPECT_EQ((*nodes.array)[0].second, 0x8003);
    EXPECT_EQ((*nodes.array)[0].hi[2], 3.0f);
}

TEST_F(cArrayReadTest, TheSameCountReadsInPlaceAndZeroEmpties)
{
    PooledArray<cArray<unsigned int>> p("ArrayReadInPlace");
    // Three elements match the count in the file, so the data pointer must stay the same.
    ASSERT_TRUE(p.array->SetSize(3, 0));
    const unsigned int* storage = p.array->GetData();
    Make(1, [](snowtools::ChunkFileWriter& w) {
        w.U32(3);
        w.U32(10);
        w.U32(20);
        w.U32(0xFFFFFFFF);
    });
    ASSERT_TRUE(ReadBack(1, [&](cReadBlock& b) { return p.array->Read(b); }));
    EXPECT_EQ(p.array->GetData(), storage);
    EXPECT_EQ((*p.array)[2], 0xFFFFFFFFu);

    // A zero count is valid: the read succeeds and the storage is released.
    Make(1, [](snowtools::ChunkFileWriter& w) { w.U32(0); });
    ASSERT_TRUE(ReadBack(1, [&](cReadBlock& b) { return p.array->Read(b); }));
    EXPECT_EQ(p.array->GetData(), nullptr);
}

TEST_F(cArrayReadTest, NestedArraysResizeThemselves)
{
    PooledArray<cArray<cArray<char>>> p("ArrayReadNested");
    ASSERT_TRUE(p.array->SetSize(2, cArray<char>()));
    // Nine characters are in place where the file has five, so the read must shrink this text
    // while the outer array grows from two to three.
    ASSERT_TRUE((*p.array)[0].SetSize(9, 'x'));
    Make(1, [](snowtools::ChunkFileWriter& w) {
        w.U32(3);
        w.U32(5);
        w.Bytes("hello", 5);
        w.U32(0);
        w.U32(2);
        w.Bytes("ok", 2);
    });
    ASSERT_TRUE(ReadBack(1, [&](cReadBlock& b) { return p.array->Read(b); }));
    EXPECT_EQ(Texts(*p.array), (std::vector<std::string>{"hello", "", "ok"}));
    // These characters were allocated during the read, and they must come from the pool that holds
    // the outer array.
    EXPECT_EQ(cMemPool::GetPoolFromPtr((*p.array)[2].GetData()), &p.pool);

    PooledArray<cArray<cArray<SurfacePair>>> table("ArrayReadTable");
    // In a version 1 block a pair is three floats, so each Vec3 writes one pair. The rows hold one
    // and two pairs.
    Make(1, [](snowtools::ChunkFileWriter& w) {
        w.U32(2);
        w.U32(1);
        w.Vec3(1, 2, 3);
        w.U32(2);
        w.Vec3(4, 5, 6);
        w.Vec3(7, 8, 9);
    });
    ASSERT_TRUE(ReadBack(1, [&](cReadBlock& b) { return table.array->Read(b); }));
    ASSERT_EQ(table.array->GetSize(), 2);
    ASSERT_EQ((*table.array)[1].GetSize(), 2);
    EXPECT_EQ((*table.array)[1][1].v[0], 7.0f);
    EXPECT_EQ((*table.array)[1][1].v[3], 0.01f);
}

TEST_F(cArrayReadTest, CountsAreCheckedBeforeStorageIsAllocated)
{
    // count written, payload bytes after it, pool size
    struct Case
    {
        const char* what;
        unsigned int count;
        unsigned int payload;
        unsigned int poolSize;
    };
    // The first four counts cannot fit in 8 bytes of payload. The last one can, as 1000 words are
    // exactly the 4000 bytes written, so there the refusal must come from the 1024-byte pool.
    const Case cases[] = {
        {"beyond the block", 0x7FFFFFFF, 8, 0x10000},
        {"beyond 30 bits", 0x40000000, 8, 0x10000},
        {"bit 31 set", 0x80000000, 8, 0x10000},
        {"all bits set", 0xFFFFFFFF, 8, 0x10000},
        {"storage the pool cannot give", 1000, 4000, 0x400},
    };
    for (const Case& c : cases) {
        PooledArray<cArray<unsigned int>> p("ArrayReadBad", c.poolSize);
        // Known contents, so the checks can tell that a refused count left storage, values and
        // used size as they were.
        ASSERT_TRUE(p.array->SetSize(2, 77));
        const unsigned int* storage = p.array->GetData();
        const unsigned int used = p.Used();
        Make(1, [&](snowtools::ChunkFileWriter& w) {
            w.U32(c.count);
            w.Zeros(c.payload);
        });
        EXPECT_FALSE(ReadBack(1, [&](cReadBlock& b) { return p.array->Read(b); })) << c.what;
        EXPECT_EQ(p.array->GetData(), storage) << c.what;
        EXPECT_EQ((*p.array)[1], 77u) << c.what;
        EXPECT_EQ(p.Used(), used) << c.what;
    }
}

TEST_F(cArrayReadTest, ElementsThatRunPastTheBlockFailTheRead)
{
    // Four words counted, one word's bytes in the block: the count check passes (a byte an element),
    // but the words after the first are the next record's.
    PooledArray<cArray<unsigned int>> p("ArrayReadPast");
    Make(1, [](snowtools::ChunkFileWriter& w) {
        w.U32(4);
        w.U32(7);
    });
    // ReadBack still finds the marker after this failure, because Skip goes to the block's end
    // from wherever the elements stopped.
    EXPECT_FALSE(ReadBack(1, [&](cReadBlock& b) { return p.array->Read(b); }));
}

TEST_F(cArrayReadTest, AFileThatEndsAmongTheElementsFailsTheRead)
{
    // Four words or four characters, with 6 or 2 of their 16 bytes left in the file.
    for (bool bytes : {false, true}) {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(1);
        w.U32(4);
        // The position behind the count word, so the cut can be measured from the first element.
        const std::size_t elements = w.Position();
        w.Zeros(16);
        w.EndBlock();
        w.EndFile();
        // Cut after both blocks are closed, so the block still claims all 16 bytes and the count
        // looks plausible. Six bytes are one word and half of the next; two bytes are half of the
        // four characters.
        w.Truncate(elements + (bytes ? 2 : 6));
        const std::string path = Put("Data/short.dat", w);

        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        cReadBlock outer(file, 1);
        cReadBlock block(file, 1);
        if (bytes) {
            PooledArray<cArray<char>> p("ArrayReadShortBytes");
            EXPECT_FALSE(p.array->Read(block));
        } else {
            PooledArray<cArray<unsigned int>> p("ArrayReadShortWords");
            EXPECT_FALSE(p.array->Read(block));
        }
        block.Skip();
    }
}

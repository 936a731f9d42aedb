// Reads arbitrary bytes as the scene's blocks: geometry templates, dynamic templates, hulls in both forms
// and room environments. The first byte chooses the reader of each of up to three blocks in a row; the
// harness writes the file header. A hull that reads is walked with points and spheres: every walk must
// end, and a sphere of radius 0 must reach exactly the leaf its centre falls in.

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "math/mBox.h"
#include "math/mOCS.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Blocks of this kind are only read and deleted here, so copying does nothing and no instance type
// is named.
class fGeomTemplate : public eGeomTemplate
{
    SNOW_TYPE(fGeomTemplate)
public:
    explicit fGeomTemplate(cBase* owner) : eGeomTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    const cType* GetInstanceType() const override { return nullptr; }
};

class fDynTemplate : public eDynamicGeomTemplate
{
    SNOW_TYPE(fDynTemplate)
public:
    explicit fDynTemplate(cBase* owner) : eDynamicGeomTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    const cType* GetInstanceType() const override { return nullptr; }
};

SNOW_DEFINE_TYPE(fGeomTemplate, eGeomTemplate, 739)
SNOW_DEFINE_TYPE(fDynTemplate, eDynamicGeomTemplate, 740)

// Whether every plane is small enough that no dot product with the walk's points overflows, so that a
// point and a sphere of radius 0 see the same sign.
bool Tame(const eBspTree& tree)
{
    // NaN fails this comparison just as infinity does, so one such component makes the whole tree
    // untame. Walk's coordinates stay within 125, so a product is at most 1.25e20 and the four
    // terms of a plane equation sum far below the float limit of about 3.4e38.
    auto tame = [](float v) { return std::fabs(v) <= 1e18f; };
    for (int i = 0; i < tree.m_planes.GetSize(); ++i) {
        const mPlane& p = tree.m_planes[i];
        if (!tame(p.normal.x) || !tame(p.normal.y) || !tame(p.normal.z) || !tame(p.GetD())) {
            return false;
        }
    }
    return true;
}

// The points follow from the seed alone, so an input that fails repeats the same walk.
void Walk(const eBspTree& tree, uint32_t seed)
{
    // A tree its reader accepted must already be well formed; this is settled before the descents
    // below rely on it.
    if (!tree.IsWellFormed()) {
        std::abort();
    }
    const bool finite = Tame(tree);
    eSphereShape sphere(nullptr);
    for (int i = 0; i < 16; ++i) {
        // Unsigned arithmetic wraps, so the generator may overflow freely. The shift leaves 24
        // bits, which keeps the int non-negative and the remainder in 0 to 2000. Coordinates thus
        // run from -125 to 125 in exact steps of 0.125: a shifted value of 2500 leaves 499, then
        // -501, then -62.625.
        seed = seed * 1664525u + 1013904223u;
        const float x = static_cast<float>(static_cast<int>(seed >> 8) % 2001 - 1000) * 0.125f;
        seed = seed * 1664525u + 1013904223u;
        const float y = static_cast<float>(static_cast<int>(seed >> 8) % 2001 - 1000) * 0.125f;
        seed = seed * 1664525u + 1013904223u;
        const float z = static_cast<float>(static_cast<int>(seed >> 8) % 2001 - 1000) * 0.125f;
        mOCS frame = mOCS::Identity();
        frame.origin.Set(x, y, z);
        const unsigned char leaf = tree.GetLeaf(frame.origin);

        sphere.SetRadius(0.0f);
        bool back = false;
        bool front = false;
        tree.Contains(0, &sphere, frame, &back, &front);
        // Both flags are compared, so reaching the wrong side as well as the right one also fails.
        // With an untame tree the descent still runs, but its answer is not compared.
        if (finite && (front != (leaf == eBspTree::kFrontLeaf) || back != (leaf == eBspTree::kBackLeaf))) {
            std::abort();
        }

        // Radii go from 0 to 60 in steps of 4. The tree stays at identity and only the sphere
        // moves, and the result is checked for range alone.
        sphere.SetRadius(static_cast<float>(i) * 4.0f);
        mPlane surface(0.0f, 0.0f, 1.0f, 0.0f);
        const int result = tree.Contains(mOCS::Identity(), &sphere, frame, &surface);
        if (result < 0 || result > 2) {
            std::abort();
        }
        bool hit = false;
        float best = 3.4028235e38f;
        mPlane plane(0.0f, 0.0f, 1.0f, 0.0f);
        // The segment drops 500 units along z, so it ends between -625 and -375. Its hit is not
        // checked; the call only has to return.
        mVec3 end(frame.origin.x, frame.origin.y, frame.origin.z - 500.0f);
        tree.Intersect(0, frame.origin, frame.origin, end, -1, -1, &hit, &best, &plane);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("world");
    static cDynamicMemPool pool("WorldFuzz", 0x40000, 0);
    fGeomTemplate::Type();
    fDynTemplate::Type();
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    // A one-byte input leaves a size of 0 here, so the payload is empty.
    if (!FuzzWriteDataFile(disc, "/World/fuzz.dat", data, size)) {
        return 0;
    }

    // The 5 counts the readers below, cases 0 to 3 and the default, and must change with them.
    // Each case deletes its object before returning, so the static pool can serve the next block.
    FuzzReadBlocks("/World/fuzz.dat", mode, 5, pool, [&](int kind, cFile& file) {
        switch (kind) {
        case 0: {
            fGeomTemplate* t = new (&pool) fGeomTemplate(nullptr);
            if (t == nullptr) {
                break;
            }
            // The outcome is ignored: after a failed read the template must still be fit to
            // delete.
            t->Read(file, &pool);
            delete t;
            break;
        }
        case 1: {
            fDynTemplate* t = new (&pool) fDynTemplate(nullptr);
            if (t == nullptr) {
                break;
            }
            t->Read(file, &pool);
            delete t;
            break;
        }
        case 2: {
            eBspTree* tree = new (&pool) eBspTree(nullptr);
            if (tree == nullptr) {
                break;
            }
            // A tree that failed to read is not walked, only deleted.
            if (tree->Read(file, &pool)) {
                Walk(*tree, static_cast<uint32_t>(size));
            }
            delete tree;
            break;
        }
        case 3: {
            eBspTree* tree = new (&pool) eBspTree(nullptr);
            if (tree == nullptr) {
                break;
            }
            cReadBlock block(file, 1);
            if (tree->ReadOld(block)) {
                // Mixing in the mode varies the points between inputs of equal size: size 100 with
                // mode 3 gives seed 103.
                Walk(*tree, static_cast<uint32_t>(size) ^ mode);
            }
            // Runs whether ReadOld succeeded or not, as it may have stopped partway through the
            // block.
            block.Skip();
            delete tree;
            break;
        }
        default: {
            eRoomEnvironment* env = new (&pool) eRoomEnvironment(nullptr);
            if (env == nullptr) {
                break;
            }
            env->Read(file, &pool);
            delete env;
            break;
        }
        }
    });
    return 0;
}

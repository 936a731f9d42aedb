/*
 * Builds, loads and copies locators made of a frame and a value. A new point starts from a shared
 * identity frame, and Read and AssignCopy then replace its contents.
 */
#include "engine/world/navigation/ePoint.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(ePoint, cObject, 67, "Points", "pnt", 0)

namespace {

// Built once, on the first point, and copied from then on.
const mOCS& IdentityFrame()
{
    // A local static is built on first use, so points constructed during static start-up also find
    // it ready.
    static const mOCS s_identity = [] {
        mOCS frame;
        frame.right.Set(1.0f, 0.0f, 0.0f);
        frame.forward.Set(0.0f, 1.0f, 0.0f);
        frame.up.Set(0.0f, 0.0f, 1.0f);
        frame.origin.Set(0.0f, 0.0f, 0.0f);
        frame.right.w = frame.forward.w = frame.up.w = 0.0f;
        frame.origin.w = 1.0f;
        return frame;
    }();
    return s_identity;
}

} // namespace

ePoint::ePoint(cBase* owner) : cObject(owner), m_frame(IdentityFrame()), m_nValue(kDefaultValue) {}

bool ePoint::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<cObject>(this, pool, 2)) {
        return false;
    }
    // Read into locals first, so a block that ends early leaves the frame and value as they were.
    float v[12] = {};
    unsigned int value = 0;
    bool ok = true;
    for (float& f : v) {
        // After one failure the remaining reads are skipped.
        ok = ok && file.Read(f);
    }
    ok = ok && file.Read(value);
    if (!ok) {
        block.Skip();
        return false;
    }
    // The fourth words are not in the file and keep what they had.
    m_frame.origin.Set(v[0], v[1], v[2]);
    m_frame.right.Set(v[3], v[4], v[5]);
    m_frame.forward.Set(v[6], v[7], v[8]);
    m_frame.up.Set(v[9], v[10], v[11]);
    m_nValue = value;
    return block.Finish();
}

void ePoint::AssignCopy(const cBase* source)
{
    const ePoint* other = dcast<const ePoint*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_frame = other->m_frame;
    m_nValue = other->m_nValue;
}

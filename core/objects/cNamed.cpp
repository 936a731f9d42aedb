/*
 * Reads, copies and generates an object's name; reading and generating end in the OnNameChanged
 * hook, while copying stays silent.
 */
#include "core/objects/cNamed.h"

#include "core/system/cRand.h"
#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(cNamed, cBase, 2)

bool cNamed::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cBase::Read(file, pool)) {
        block.Skip();
        return false;
    }
    const bool named = m_name.Read(block);
    if (named) {
        // Runs before Finish, so the hook can fire for a read that returns false.
        OnNameChanged();
    }
    const bool inside = block.Finish();
    return named && inside;
}

void cNamed::AssignCopy(const cBase* source)
{
    if (const cNamed* named = dcast<const cNamed*>(source)) {
        m_name = named->m_name;
    }
}

void cNamed::OnNameChanged() {}

void cNamed::GenerateName(const char* base)
{
    // Leaves room for the two digits. A base of "door12" is cut to "door", and a random 7 gives
    // "door07".
    constexpr int kKeep = cName::kMaxLength - 2;
    int length = cStrLength(base);
    while (length > 0 && base[length - 1] >= '0' && base[length - 1] <= '9') {
        --length;
    }
    if (length > kKeep) {
        length = kKeep;
    }
    m_name.Set("%.*s%02i", length, base != nullptr ? base : "", static_cast<int>(cIRand() % 100u));
    OnNameChanged();
}

/*
 * Loads, copies and reports the references of a sound that carries two texts, each a string table
 * with a string's number in it. Read, VisitReferences and AssignCopy each handle both texts, the
 * visit passing on their tables alone, so a further text would need a place in all three.
 */
#include "game/cinematic/gcVoiceOver.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/script/text/gcStringTable.h"

GC_DEFINE_GAME_TYPE(gcVoiceOver, 354)

gcVoiceOver::gcVoiceOver(cBase* owner) : eSoundData(owner)
{
    m_fMaxDistance = 40.0f;
    m_fMinDistance = 10.0f;
}

gcVoiceOver::~gcVoiceOver() = default;

bool gcVoiceOver::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion<eSoundData>(this, pool, 3)) {
        return false;
    }
    // The lines are shown from string tables without asking: data naming another class leaves the
    // reference empty.
    cHandleT<gcStringTable> firstTable(m_firstTextTable);
    firstTable.Read(block, pool);
    m_firstTextTable = firstTable;
    file.Read(m_nFirstTextString);
    cHandleT<gcStringTable> secondTable(m_secondTextTable);
    secondTable.Read(block, pool);
    m_secondTextTable = secondTable;
    file.Read(m_nSecondTextString);
    // Both texts are already stored by now, so a false from here still leaves the newly read
    // values in the object.
    return block.Finish();
}

void gcVoiceOver::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                  unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitReference(m_firstTextTable.Get(), flags, this, visit, context, mode);
    gcVisitReference(m_secondTextTable.Get(), flags, this, visit, context, mode);
}

void gcVoiceOver::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcVoiceOver*>(source);
    // A null source or one of another class leaves this object unchanged, as does copying onto
    // itself.
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    CopySoundFields(*other);
    m_firstTextTable = other->m_firstTextTable;
    m_nFirstTextString = other->m_nFirstTextString;
    m_secondTextTable = other->m_secondTextTable;
    m_nSecondTextString = other->m_nSecondTextString;
}

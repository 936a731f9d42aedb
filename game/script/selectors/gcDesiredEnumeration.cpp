/*
 * Resolves a script selector to a whole enumeration, either through the base class's relationship
 * or, when none is held, through the primary and its handle. Read and operator= fill that state,
 * Get resolves it on demand, and GetObject offers the same result through the base interface.
 * GetText follows the same precedence.
 */
#include "game/script/selectors/gcDesiredEnumeration.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cObject.h"
#include "core/text/cStringUtil.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/selectors/gcDesiredRecordRead.h"

SNOW_DEFINE_TYPE(gcDesiredEnumeration, gcDesiredObject, 705)

gcDesiredEnumeration::gcDesiredEnumeration(cBase* owner)
    : gcDesiredObject(owner), nPrimary(gcDesiredObjectHelper::kHandle)
{
}

gcDesiredEnumeration& gcDesiredEnumeration::operator=(const gcDesiredEnumeration& source)
{
    // The base assignment copies the relationship deep, so an object must not be its own source.
    if (this != &source) {
        gcDesiredObject::operator=(source);
        nPrimary = source.nPrimary;
        hObject = source.hObject;
    }
    return *this;
}

gcDesiredEnumeration::~gcDesiredEnumeration() = default;

bool gcDesiredEnumeration::Read(cFile& file, cMemPool* pool)
{
    // Version, base record and handle record are checked in file order, stopping at the first
    // failure; nPrimary and hObject change only once the first two have passed.
    cReadBlock outer(file, 1);
    // A record that is damaged or ran past its end fails the selector, wherever its reader left the file.
    if (outer.GetVersion() != 1 || !gcDesiredObject::Read(file, pool) || !gcReadHandleRecord(file, nPrimary, hObject)) {
        outer.Skip();
        return false;
    }
    return outer.Finish();
}

void gcDesiredEnumeration::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcDesiredEnumeration*>(source);
}

void gcDesiredEnumeration::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    gcDesiredObject::VisitReferences(flags, referrer, visit, context, mode);
    // Reported even when a relationship or another primary makes Get ignore hObject, since the
    // handle is still held.
    gcVisitChild(hObject.Get(), flags, this, visit, context, mode);
}

gcEnumeration* gcDesiredEnumeration::Get(bool bValidate) const
{
    // A held relationship is final: if it yields nothing, or an object that is no enumeration, the
    // result is null and hObject is not tried.
    if (const gcObjectRelationship* relationship = GetRelationship()) {
        return dcast<gcEnumeration*>(relationship->Get(bValidate, gcEnumeration::Type()));
    }
    return static_cast<gcEnumeration*>(
        gcDesiredObjectHelper::GetDesiredObject(nPrimary, hObject, gcEnumeration::Type(), bValidate));
}

cBase* gcDesiredEnumeration::GetObject(bool bValidate) const
{
    return Get(bValidate);
}

void gcDesiredEnumeration::GetText(char* buffer, int size) const
{
    // Leaves the buffer unchanged, because hObject's name would describe an object that Get does
    // not use here.
    if (GetRelationship() != nullptr) {
        return;
    }
    gcDesiredObjectHelper::AppendRecordText(buffer, size, nPrimary, hObject);
}

const cType* gcDesiredEnumeration::GetDesiredType() const
{
    return gcEnumeration::Type();
}

#pragma once
// The typed object selectors: one class template for the selectors that name one object of a fixed
// class through the generic primary kinds, and the members that name paths, points, sounds,
// sprites, string tables, table templates, timers, triggers, skins, portals, custom animations and
// custom attacks. The dialog selector, the template's thirteenth member, is with the UI selectors.

#include "core/files/cReadBlock.h"
#include "core/objects/cHandle.h"
#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/selectors/gcDesiredObject.h"

class ePath;
class ePoint;
class ePortal;
class eSkin;
class eSoundData;
class eSprite;
class gcStringTable;
class gcTableTemplate;
class gcTimer;
class gcTrigger;

// What a typed selector needs of the class T it yields: its registered type, and the pointer the
// selector hands out.
template <class T> struct gcDesiredTarget
{
    using Pointer = T*;
    static const cType* Type() { return T::Type(); }
};

// A class not built yet stands by its registered record; its objects are handed out as cObjects.
template <unsigned int Id> struct gcDesiredTarget<gcGameTypeRecord<Id>>
{
    using Pointer = cObject*;
    static const cType* Type() { return gcGameTypeRecord<Id>::Type(); }
};

// The record of a typed selector: the kind of object selected and the object chosen in data. Each
// member's record class derives from it; a record class may resolve in its own way by hiding
// Resolve.
struct gcDesiredObjectRecord
{
    explicit gcDesiredObjectRecord(gcDesiredObjectHelper::gcPrimary primary) : nPrimary(primary) {}

    // The object the record names in the running event when its class is type or derives from it;
    // else null.
    cBase* Resolve(const cType* type, bool bValidate) const;
    // Reads the record block (its version is not checked): the 32-bit primary, then the handle
    // record, read with the pool that holds the record. False, with the fields kept, for a damaged
    // block; false too when the handle's data ran past the record, the file then at its end.
    bool Read(cReadBlock& enclosing);

    gcDesiredObjectHelper::gcPrimary nPrimary;
    // The object chosen in data (kind kHandle).
    cHandle hObject;
};

// The layer of a typed selector X between gcDesiredObject and X: X's record (XHelper) selects
// objects of class T. X gives its type members, its record version (kVersion, 1 or 2) and its
// initial kind.
template <class X, class XHelper, class T> class gcDesiredObjectT : public gcDesiredObject
{
public:
    using Target = gcDesiredTarget<T>;
    using Pointer = typename Target::Pointer;

    gcDesiredObjectT(cBase* owner, gcDesiredObjectHelper::gcPrimary primary);
    gcDesiredObjectT(const gcDesiredObjectT&) = delete;
    // Unless source is this selector: the relationship (deep, in the pool that holds this selector),
    // then the kind and the handle word (not resolved).
    gcDesiredObjectT& operator=(const gcDesiredObjectT& source);
    // Deletes the held relationship.
    ~gcDesiredObjectT() override;

    // The selected object: what the relationship yields when one is held, else what the record
    // names; only an object of class T (or derived) is handed out, null otherwise.
    Pointer Get(bool bValidate) const;

    // gcDesiredObject: Get.
    cBase* GetObject(bool bValidate) const override;
    // gcDesiredObject: nothing with a relationship; the name of hObject for kHandle; else "???".
    void GetText(char* buffer, int size) const override;
    // gcDesiredObject: T's type.
    const cType* GetDesiredType() const override;
    // cBase: outer block of exactly X's record version: the base record, then the record block; the
    // file is left at the outer block's end. Another version, or a base record or record block that
    // fails, is skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as operator= from a source of class X; another class copies nothing.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the relationship, then the object of hObject whatever the kind.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    XHelper m_record;
};

template <class X, class XHelper, class T>
gcDesiredObjectT<X, XHelper, T>::gcDesiredObjectT(cBase* owner, gcDesiredObjectHelper::gcPrimary primary)
    : gcDesiredObject(owner), m_record(primary)
{
}

template <class X, class XHelper, class T>
gcDesiredObjectT<X, XHelper, T>& gcDesiredObjectT<X, XHelper, T>::operator=(const gcDesiredObjectT& source)
{
    if (this != &source) {
        gcDesiredObject::operator=(source);
        m_record = source.m_record;
    }
    return *this;
}

template <class X, class XHelper, class T> gcDesiredObjectT<X, XHelper, T>::~gcDesiredObjectT() = default;

template <class X, class XHelper, class T>
typename gcDesiredObjectT<X, XHelper, T>::Pointer gcDesiredObjectT<X, XHelper, T>::Get(bool bValidate) const
{
    const cType* type = Target::Type();
    const gcObjectRelationship* relationship = GetRelationship();
    cBase* object = relationship != nullptr ? relationship->Get(bValidate, type) : m_record.Resolve(type, bValidate);
    // The relationship restricts to T itself; checked again so that no other class is handed out.
    return object != nullptr && object->IsA(type) ? static_cast<Pointer>(object) : nullptr;
}

template <class X, class XHelper, class T> cBase* gcDesiredObjectT<X, XHelper, T>::GetObject(bool bValidate) const
{
    return Get(bValidate);
}

template <class X, class XHelper, class T> void gcDesiredObjectT<X, XHelper, T>::GetText(char* buffer, int size) const
{
    if (GetRelationship() != nullptr) {
        return;
    }
    gcDesiredObjectHelper::AppendRecordText(buffer, size, m_record.nPrimary, m_record.hObject);
}

template <class X, class XHelper, class T> const cType* gcDesiredObjectT<X, XHelper, T>::GetDesiredType() const
{
    return Target::Type();
}

template <class X, class XHelper, class T> bool gcDesiredObjectT<X, XHelper, T>::Read(cFile& file, cMemPool* pool)
{
    cReadBlock outer(file, X::kVersion);
    if (outer.GetVersion() != X::kVersion || !gcDesiredObject::Read(file, pool) || !m_record.Read(outer)) {
        outer.Skip();
        return false;
    }
    // The holder's fields go on from this block's own end, whatever its nested records held.
    return outer.Finish();
}

template <class X, class XHelper, class T> void gcDesiredObjectT<X, XHelper, T>::AssignCopy(const cBase* source)
{
    if (const X* other = dcast<const X*>(source)) {
        *this = *other;
    }
}

template <class X, class XHelper, class T>
void gcDesiredObjectT<X, XHelper, T>::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                      void* context, unsigned int mode)
{
    gcDesiredObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_record.hObject.Get(), flags, this, visit, context, mode);
}

// The members' records: each member has a record class of its own.
struct gcDesiredPathHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredPointHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredSoundDataHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredSpriteHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredStringTableHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredTableTemplateHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredTimerHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredTriggerHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredSkinHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredPortalHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredCustomAnimationHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};
struct gcDesiredCustomAttackHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;
};

class gcDesiredPath;
class gcDesiredPoint;
class gcDesiredSoundData;
class gcDesiredSprite;
class gcDesiredStringTable;
class gcDesiredTableTemplate;
class gcDesiredTimer;
class gcDesiredTrigger;
class gcDesiredSkin;
class gcDesiredPortal;
class gcDesiredCustomAnimation;
class gcDesiredCustomAttack;

// Every member's layer is instantiated once, with the members (gcDesiredObjectT.cpp), where the
// classes it yields are complete.
extern template class gcDesiredObjectT<gcDesiredPath, gcDesiredPathHelper, ePath>;
extern template class gcDesiredObjectT<gcDesiredPoint, gcDesiredPointHelper, ePoint>;
extern template class gcDesiredObjectT<gcDesiredSoundData, gcDesiredSoundDataHelper, eSoundData>;
extern template class gcDesiredObjectT<gcDesiredSprite, gcDesiredSpriteHelper, eSprite>;
extern template class gcDesiredObjectT<gcDesiredStringTable, gcDesiredStringTableHelper, gcStringTable>;
extern template class gcDesiredObjectT<gcDesiredTableTemplate, gcDesiredTableTemplateHelper, gcTableTemplate>;
extern template class gcDesiredObjectT<gcDesiredTimer, gcDesiredTimerHelper, gcTimer>;
extern template class gcDesiredObjectT<gcDesiredTrigger, gcDesiredTriggerHelper, gcTrigger>;
extern template class gcDesiredObjectT<gcDesiredSkin, gcDesiredSkinHelper, eSkin>;
extern template class gcDesiredObjectT<gcDesiredPortal, gcDesiredPortalHelper, ePortal>;
extern template class gcDesiredObjectT<gcDesiredCustomAnimation, gcDesiredCustomAnimationHelper, gcGameTypeRecord<406>>;
extern template class gcDesiredObjectT<gcDesiredCustomAttack, gcDesiredCustomAttackHelper, gcGameTypeRecord<461>>;

// Names a path (kHandle at first).
class gcDesiredPath : public gcDesiredObjectT<gcDesiredPath, gcDesiredPathHelper, ePath>
{
    SNOW_TYPE(gcDesiredPath)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDesiredPath(cBase* owner);
};

// Names a point (kHandle at first).
class gcDesiredPoint : public gcDesiredObjectT<gcDesiredPoint, gcDesiredPointHelper, ePoint>
{
    SNOW_TYPE(gcDesiredPoint)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDesiredPoint(cBase* owner);
};

// Names a sound (kHandle at first).
class gcDesiredSoundData : public gcDesiredObjectT<gcDesiredSoundData, gcDesiredSoundDataHelper, eSoundData>
{
    SNOW_TYPE(gcDesiredSoundData)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDesiredSoundData(cBase* owner);
};

// Names a sprite (kHandle at first).
class gcDesiredSprite : public gcDesiredObjectT<gcDesiredSprite, gcDesiredSpriteHelper, eSprite>
{
    SNOW_TYPE(gcDesiredSprite)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDesiredSprite(cBase* owner);
};

// Names a string table (kInitiator at first).
class gcDesiredStringTable : public gcDesiredObjectT<gcDesiredStringTable, gcDesiredStringTableHelper, gcStringTable>
{
    SNOW_TYPE(gcDesiredStringTable)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDesiredStringTable(cBase* owner);
};

// Names a data table's template (kInitiator at first).
class gcDesiredTableTemplate
    : public gcDesiredObjectT<gcDesiredTableTemplate, gcDesiredTableTemplateHelper, gcTableTemplate>
{
    SNOW_TYPE(gcDesiredTableTemplate)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDesiredTableTemplate(cBase* owner);
};

// Names a timer (kInitiator at first).
class gcDesiredTimer : public gcDesiredObjectT<gcDesiredTimer, gcDesiredTimerHelper, gcTimer>
{
    SNOW_TYPE(gcDesiredTimer)
public:
    static constexpr unsigned int kVersion = 2;
    explicit gcDesiredTimer(cBase* owner);
};

// Names a trigger (kInitiator at first).
class gcDesiredTrigger : public gcDesiredObjectT<gcDesiredTrigger, gcDesiredTriggerHelper, gcTrigger>
{
    SNOW_TYPE(gcDesiredTrigger)
public:
    static constexpr unsigned int kVersion = 2;
    explicit gcDesiredTrigger(cBase* owner);
};

// Names a skin (kInitiator at first).
class gcDesiredSkin : public gcDesiredObjectT<gcDesiredSkin, gcDesiredSkinHelper, eSkin>
{
    SNOW_TYPE(gcDesiredSkin)
public:
    static constexpr unsigned int kVersion = 2;
    explicit gcDesiredSkin(cBase* owner);
};

// Names a portal (kHandle at first).
class gcDesiredPortal : public gcDesiredObjectT<gcDesiredPortal, gcDesiredPortalHelper, ePortal>
{
    SNOW_TYPE(gcDesiredPortal)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDesiredPortal(cBase* owner);
};

// Names an entity's custom animation (kHandle at first).
class gcDesiredCustomAnimation
    : public gcDesiredObjectT<gcDesiredCustomAnimation, gcDesiredCustomAnimationHelper, gcGameTypeRecord<406>>
{
    SNOW_TYPE(gcDesiredCustomAnimation)
public:
    static constexpr unsigned int kVersion = 2;
    explicit gcDesiredCustomAnimation(cBase* owner);
};

// Names an entity's custom attack (kHandle at first).
class gcDesiredCustomAttack
    : public gcDesiredObjectT<gcDesiredCustomAttack, gcDesiredCustomAttackHelper, gcGameTypeRecord<461>>
{
    SNOW_TYPE(gcDesiredCustomAttack)
public:
    static constexpr unsigned int kVersion = 2;
    explicit gcDesiredCustomAttack(cBase* owner);
};

/*
 * Holds what the typed selectors share outside their template: the record's lookup and reading,
 * the template instantiations, the type definitions and the constructors. A selector's Read takes
 * its base record and then calls the record's Read; Get asks the relationship when one is held and
 * otherwise calls Resolve, so the object is chosen anew at each call. The constructors set the
 * kind that stands until a read or an assignment replaces it.
 */
#include "game/script/selectors/gcDesiredObjectT.h"

#include "core/memory/cMemPool.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/render/material/eSkin.h"
#include "engine/render/text/eSprite.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/navigation/ePoint.h"
#include "engine/world/scene/ePortal.h"
#include "game/core/content/gcTimer.h"
#include "game/core/content/gcTrigger.h"
#include "game/script/selectors/gcDesiredRecordRead.h"
#include "game/script/tables/gcTableTemplate.h"
#include "game/script/text/gcStringTable.h"

// ---- gcDesiredObjectRecord ----

cBase* gcDesiredObjectRecord::Resolve(const cType* type, bool bValidate) const
{
    // hObject counts only for kHandle. With kTempObject3 (9), for example, the object is
    // pObjects[9 - 8 + 1], slot 2, and it comes back only when its class fits type.
    return gcDesiredObjectHelper::GetDesiredObject(nPrimary, hObject, type, bValidate);
}

bool gcDesiredObjectRecord::Read(cReadBlock& enclosing)
{
    cReadBlock record(enclosing.GetFile(), 3);
    if (!record.IsValid()) {
        // The false makes the selector's Read skip its outer block as well.
        record.Skip();
        return false;
    }
    // Writes straight into the fields, so a false from Finish below comes after they were
    // replaced.
    gcReadPrimaryAndHandle(record, nPrimary, hObject);
    return record.Finish();
}

// ---- The members ----

template class gcDesiredObjectT<gcDesiredPath, gcDesiredPathHelper, ePath>;
// Get casts from cBase* to the yielded class, which needs that class complete; the includes above
// provide it. The header's extern declarations rely on these definitions at link time.
template class gcDesiredObjectT<gcDesiredPoint, gcDesiredPointHelper, ePoint>;
template class gcDesiredObjectT<gcDesiredSoundData, gcDesiredSoundDataHelper, eSoundData>;
template class gcDesiredObjectT<gcDesiredSprite, gcDesiredSpriteHelper, eSprite>;
template class gcDesiredObjectT<gcDesiredStringTable, gcDesiredStringTableHelper, gcStringTable>;
template class gcDesiredObjectT<gcDesiredTableTemplate, gcDesiredTableTemplateHelper, gcTableTemplate>;
template class gcDesiredObjectT<gcDesiredTimer, gcDesiredTimerHelper, gcTimer>;
template class gcDesiredObjectT<gcDesiredTrigger, gcDesiredTriggerHelper, gcTrigger>;
template class gcDesiredObjectT<gcDesiredSkin, gcDesiredSkinHelper, eSkin>;
template class gcDesiredObjectT<gcDesiredPortal, gcDesiredPortalHelper, ePortal>;
// Get checks against the type of the registered record here, but the pointer it hands out is a
// cObject*.
template class gcDesiredObjectT<gcDesiredCustomAnimation, gcDesiredCustomAnimationHelper, gcGameTypeRecord<406>>;
template class gcDesiredObjectT<gcDesiredCustomAttack, gcDesiredCustomAttackHelper, gcGameTypeRecord<461>>;

GC_DEFINE_GAME_TYPE(gcDesiredPath, 319)
GC_DEFINE_GAME_TYPE(gcDesiredPoint, 333)
GC_DEFINE_GAME_TYPE(gcDesiredSoundData, 508)
GC_DEFINE_GAME_TYPE(gcDesiredSprite, 366)
GC_DEFINE_GAME_TYPE(gcDesiredStringTable, 464)
GC_DEFINE_GAME_TYPE(gcDesiredTableTemplate, 235)
GC_DEFINE_GAME_TYPE(gcDesiredTimer, 303)
GC_DEFINE_GAME_TYPE(gcDesiredTrigger, 302)
GC_DEFINE_GAME_TYPE(gcDesiredSkin, 530)
GC_DEFINE_GAME_TYPE(gcDesiredPortal, 549)
GC_DEFINE_GAME_TYPE(gcDesiredCustomAnimation, 511)
GC_DEFINE_GAME_TYPE(gcDesiredCustomAttack, 463)

gcDesiredPath::gcDesiredPath(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kHandle) {}
gcDesiredPoint::gcDesiredPoint(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kHandle) {}
gcDesiredSoundData::gcDesiredSoundData(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kHandle) {}
gcDesiredSprite::gcDesiredSprite(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kHandle) {}
// Before a read, kInitiator (1) selects pObject[0] of the running event, handed out only if it is
// a gcStringTable.
gcDesiredStringTable::gcDesiredStringTable(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kInitiator) {}
gcDesiredTableTemplate::gcDesiredTableTemplate(cBase* owner)
    : gcDesiredObjectT(owner, gcDesiredObjectHelper::kInitiator)
{
}
gcDesiredTimer::gcDesiredTimer(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kInitiator) {}
gcDesiredTrigger::gcDesiredTrigger(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kInitiator) {}
gcDesiredSkin::gcDesiredSkin(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kInitiator) {}
gcDesiredPortal::gcDesiredPortal(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kHandle) {}
// The initial kind does not follow the record version: this class and gcDesiredSkin both read
// version 2, but start as kHandle and kInitiator.
gcDesiredCustomAnimation::gcDesiredCustomAnimation(cBase* owner)
    : gcDesiredObjectT(owner, gcDesiredObjectHelper::kHandle)
{
}
gcDesiredCustomAttack::gcDesiredCustomAttack(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kHandle) {}

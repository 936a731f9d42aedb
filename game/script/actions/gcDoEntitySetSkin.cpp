/*
 * Evaluates in three steps: find the model to change, settle the skin index and the two set
 * indices, then let the mode decide where the skin comes from. Any failure returns before the
 * model is touched. Records of every accepted version end up in the same fields, so Evaluate needs
 * no knowledge of the version read.
 */
#include "game/script/actions/gcDoEntitySetSkin.h"

#include "engine/render/material/eSkin.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetSkin, 308)

namespace {

// Version 6 held the skin as a plain reference; the selector's record came with 7, the sub-geometry with 8.
constexpr unsigned int kVersionSkinSelector = 7;
constexpr unsigned int kVersionSubGeom = 8;

} // namespace

bool gcDoEntitySetSkin::ReadFields(cReadBlock& block, cMemPool* pool)
{
    cFile& file = block.GetFile();
    const unsigned int version = block.GetVersion();
    entity.Read(block);
    skinIndex.Read(block);
    materialSetIndex.Read(block);
    surfaceSetIndex.Read(block);
    sourceEntity.Read(block);
    if (version >= kVersionSkinSelector) {
        skin.Read(file, pool);
    } else {
        cHandleT<eSkin> reference;
        reference.Read(block, pool);
        // The kind has to be switched along with the handle: a selector as made is of the
        // initiator kind and would not look at the handle stored here.
        skin.m_record.nPrimary = gcDesiredObjectHelper::kHandle;
        skin.m_record.hObject = reference;
    }
    block.Read(nMode);
    blendTime.Read(block);
    // Older records leave the sub-geometry empty, which makes GetModel choose the entity's own
    // model.
    if (version >= kVersionSubGeom) {
        subGeom.Read(block);
    }
    return true;
}

void gcDoEntitySetSkin::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    for (cBase* selector :
         {static_cast<cBase*>(&entity), static_cast<cBase*>(&sourceEntity), static_cast<cBase*>(&skin)}) {
        gcVisitChild(selector, flags, this, visit, context, mode);
    }
    for (const gcDesiredValue* value : {&subGeom, &skinIndex, &materialSetIndex, &surfaceSetIndex, &blendTime}) {
        value->VisitReferences(flags, this, visit, context, mode);
    }
}

eDynamicModel* gcDoEntitySetSkin::GetModel(gcEntity* target) const
{
    // Empty and 0 differ here: empty means the entity's own model, while 0 names its first
    // sub-geometry. The value must therefore be tested before it is read as a number.
    if (!IsGiven(subGeom)) {
        return &target->GetModel();
    }
    const int index = GetInt(subGeom);
    // GetSubGeom answers null outside the entity's geometries.
    return dcast<eDynamicModel*>(target->GetSubGeom(index));
}

float gcDoEntitySetSkin::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    eDynamicModel* model = target != nullptr ? GetModel(target) : nullptr;
    if (model == nullptr) {
        return kMissing;
    }
    // The fallbacks are read from the model being changed, so for a sub-geometry they are its own
    // indices and not those of the entity's main model.
    const int skinAt = IsGiven(skinIndex) ? GetInt(skinIndex) : model->GetSkinIndex();
    const int materialSet = IsGiven(materialSetIndex) ? GetInt(materialSetIndex) : model->GetMaterialSetIndex();
    const int surfaceSet = IsGiven(surfaceSetIndex) ? GetInt(surfaceSetIndex) : model->GetSurfaceSetIndex();
    const cTimeValue blend = GetTicks(blendTime);
    switch (nMode) {
    case kSkinByIndex:
        // A negative index can be given by the script or read back from the model; both end in the
        // second branch.
        if (skinAt >= 0) {
            model->SetSkin(skinAt, materialSet, surfaceSet, blend);
        } else {
            // Keeps the skin and changes only the sets.
            model->SetSkin(model->m_skin, materialSet, surfaceSet, blend);
        }
        break;
    case kSkinOfSource: {
        const gcEntity* source = GetLocalEntity(sourceEntity);
        if (source == nullptr) {
            return kMissing;
        }
        model->SetSkin(source->GetModel().m_skin, materialSet, surfaceSet, blend);
        break;
    }
    case kSkinBySelector: {
        // A selector that finds nothing still leads to a SetSkin call, with an empty handle, and
        // the statement counts as done.
        const eSkin* named = skin.Get(true);
        model->SetSkin(named != nullptr ? cHandleT<eSkin>(named) : cHandleT<eSkin>(), materialSet, surfaceSet, blend);
        break;
    }
    default:
        break;
    }
    return kDone;
}

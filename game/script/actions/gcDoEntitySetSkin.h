#pragma once
// The skin statement: changes the skin, material set and surface set of an entity's model or of one of its
// sub-geometries.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObjectT.h"

class eDynamicModel;
class gcEntity;

// Acts only on an entity this machine controls. The skin comes by index into the model template's list, from
// a source entity's model, or from a skin selector; set indices left empty keep the changed model's own.
class gcDoEntitySetSkin : public gcEntityActionFrame<gcDoEntitySetSkin>
{
    SNOW_TYPE(gcDoEntitySetSkin)
public:
    static constexpr gcEntityActionRow kRow = Row(308);
    enum gcMode : int
    {
        kSkinByIndex = 0,
        kSkinOfSource = 1,
        kSkinBySelector = 2,
    };

    // The selectors as made (the skin of the initiator kind, no handle), no argument values, mode 0.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySetSkin(const gcDoEntitySetSkin&) = delete;
    // The flag bits, the selectors and the mode; argument values deep.
    gcDoEntitySetSkin& operator=(const gcDoEntitySetSkin&) = default;

    // Own block versions 6 to 8: the statement blocks, the entity selector, the skin, material set and
    // surface set indices, the source entity, the skin (version 6: a plain reference, which the selector
    // then names directly), the mode, the blend time and, from version 8 on, the sub-geometry.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selectors, then the argument values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone, also for a mode outside 0-2 (which changes nothing). kMissing without a locally
    // controlled target, in mode 1 without a locally controlled source, and for a sub-geometry index outside
    // the entity's geometries or a geometry there that is no dynamic model.
    float Evaluate() const override;

    gcDesiredEntity entity{this};
    // Empty: the entity's own model.
    gcDesiredValue subGeom{this};
    int nMode = kSkinByIndex;
    gcDesiredValue skinIndex{this};
    gcDesiredEntity sourceEntity{this};
    gcDesiredSkin skin{this};
    gcDesiredValue materialSetIndex{this};
    gcDesiredValue surfaceSetIndex{this};
    // Seconds over which the material set blends.
    gcDesiredValue blendTime{this};

private:
    // The model to change: the entity's own, or the dynamic model at the sub-geometry index; null when the
    // index names none.
    eDynamicModel* GetModel(gcEntity* target) const;
};

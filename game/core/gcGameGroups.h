#pragma once
// The group classes of the game layer's managed types: one per managed type, each holding that
// type's objects inside a factory. Where the managed class is not built yet, a group manages the
// registry's record of it (gcGameTypeRecord).

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "game/core/gcGameTypes.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcExternalCinematic.h"
#include "game/core/content/gcRoomInstance.h"
#include "game/core/content/gcStaticInstance.h"
#include "game/core/content/gcTimer.h"
#include "game/core/content/gcTrigger.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/states/gcStateMachine.h"
#include "game/script/text/gcStringTable.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"

// A new group of class G owned by factory, in the factory's pool (the heap when it has none).
template <class G> cGroup* gcMakeGroup(cBase* factory)
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(factory);
    return pool != nullptr ? new (pool) G(factory) : new G(factory);
}

// The group pattern of the game layer: the core's, read inside a block of its own.
template <class T> class gcGroupT : public cGroupT<T>
{
public:
    using cGroupT<T>::cGroupT;

    // cBase: a block of version 1 holding the group's list (cGroup::Read); the file is left at the
    // block's end. Any other version, a list that fails, or one that ran past the block gives false.
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1 || !cGroup::Read(file, pool)) {
            block.Skip();
            return false;
        }
        return block.Finish();
    }
};

// The gcStaticInstance objects of a factory.
class gcStaticInstanceGroup : public gcGroupT<gcStaticInstance>
{
    SNOW_TYPE(gcStaticInstanceGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcFunction objects of a factory.
class gcFunctionGroup : public gcGroupT<gcFunction>
{
    SNOW_TYPE(gcFunctionGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcVariable objects of a factory.
class gcVariableGroup : public gcGroupT<gcVariable>
{
    SNOW_TYPE(gcVariableGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcConstant objects of a factory.
class gcConstantGroup : public gcGroupT<gcConstant>
{
    SNOW_TYPE(gcConstantGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcUIDialog objects of a factory.
class gcUIDialogGroup : public gcGroupT<gcGameTypeRecord<129>>
{
    SNOW_TYPE(gcUIDialogGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcEntity objects of a factory.
class gcEntityGroup : public gcGroupT<gcEntity>
{
    SNOW_TYPE(gcEntityGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcEntityTemplate objects of a factory.
class gcEntityTemplateGroup : public gcGroupT<gcEntityTemplate>
{
    SNOW_TYPE(gcEntityTemplateGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcTrigger objects of a factory.
class gcTriggerGroup : public gcGroupT<gcTrigger>
{
    SNOW_TYPE(gcTriggerGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcEnumeration objects of a factory.
class gcEnumerationGroup : public gcGroupT<gcEnumeration>
{
    SNOW_TYPE(gcEnumerationGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcStateMachine objects of a factory.
class gcStateMachineGroup : public gcGroupT<gcStateMachine>
{
    SNOW_TYPE(gcStateMachineGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcTimer objects of a factory.
class gcTimerGroup : public gcGroupT<gcTimer>
{
    SNOW_TYPE(gcTimerGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcStringTable objects of a factory.
class gcStringTableGroup : public gcGroupT<gcStringTable>
{
    SNOW_TYPE(gcStringTableGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcCinematic objects of a factory.
class gcCinematicGroup : public gcGroupT<gcCinematic>
{
    SNOW_TYPE(gcCinematicGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcExternalVariable objects of a factory.
class gcExternalVariableGroup : public gcGroupT<gcExternalVariable>
{
    SNOW_TYPE(gcExternalVariableGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcEntityCustomAnimation objects of a factory.
class gcEntityCustomAnimationGroup : public gcGroupT<gcGameTypeRecord<406>>
{
    SNOW_TYPE(gcEntityCustomAnimationGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcEntityCustomAttack objects of a factory.
class gcEntityCustomAttackGroup : public gcGroupT<gcGameTypeRecord<461>>
{
    SNOW_TYPE(gcEntityCustomAttackGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcExternalCinematic objects of a factory.
class gcExternalCinematicGroup : public gcGroupT<gcExternalCinematic>
{
    SNOW_TYPE(gcExternalCinematicGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcTableTemplate objects of a factory.
class gcTableTemplateGroup : public gcGroupT<gcGameTypeRecord<534>>
{
    SNOW_TYPE(gcTableTemplateGroup)
public:
    using gcGroupT::gcGroupT;
};

// The gcRoomInstance objects of a factory.
class gcRoomInstanceGroup : public gcGroupT<gcRoomInstance>
{
    SNOW_TYPE(gcRoomInstanceGroup)
public:
    using gcGroupT::gcGroupT;
};

/*
 * Brings the script module's classes into the type system at start-up, so that data files read
 * later can refer to them. Each helper covers one group by calling Type() on its classes purely
 * for the effect of the call; the result is dropped. gcScriptStaticInit runs the core's start-up,
 * then the helpers, then installs the hook that finishes state machines after a factory load. A
 * file-scope object triggers the sequence before main, and a flag turns repeated calls into
 * no-ops, so other start-up code may call it earlier.
 */
#include "game/script/core/gcScriptStaticInit.h"

#include "core/objects/cFactoryLoad.h"
#include "core/system/cCoreStaticInit.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/core/gcValTrinaryOp.h"
#include "game/script/core/gcValUnaryOp.h"
#include "game/script/core/gcValue.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/definitions/gcStringSet.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEntityTemplate.h"
#include "game/script/selectors/gcDesiredEnumeration.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredEventParams.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredString.h"
#include "game/script/selectors/gcDesiredUIWidget.h"
#include "game/script/states/gcDoChangeState.h"
#include "game/script/states/gcDoStateFunction.h"
#include "game/script/states/gcStateMachine.h"
#include "game/script/statements/gcDoBreak.h"
#include "game/script/statements/gcDoCameraMode.h"
#include "game/script/statements/gcDoEntityFindAttachedBase.h"
#include "game/script/statements/gcDoEvaluation.h"
#include "game/script/statements/gcDoFunction.h"
#include "game/script/statements/gcDoLog.h"
#include "game/script/statements/gcDoObjectForEachRelationship.h"
#include "game/script/statements/gcDoReturn.h"
#include "game/script/statements/gcDoSetEventEnumParam.h"
#include "game/script/statements/gcDoSetEventObject.h"
#include "game/script/statements/gcDoSetObjectRelationship.h"
#include "game/script/statements/gcDoSetValue.h"
#include "game/script/statements/gcDoSwitch.h"
#include "game/script/statements/gcDoWhile.h"
#include "game/script/text/gcFormatString.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/script/text/gcStringTableValue.h"
#include "game/script/values/gcValControllerState.h"
#include "game/script/values/gcValEntityHasVariables.h"
#include "game/script/values/gcValEntityIsValid.h"
#include "game/script/values/gcValEntityPrimaryController.h"
#include "game/script/values/gcValEntityVariable.h"
#include "game/script/values/gcValEntityVelocity.h"

// Every class of the script core, so that data files can name them by id from the start.
static void gcRegisterScriptCoreTypes()
{
    // Bases stand ahead of the classes built on them: gcValue before gcValBinaryOp and
    // gcValNumber, gcStringValue before gcStringLValue. A new class needs its own line in one of
    // these lists to be known from the start.
    gcEvent::Type();
    gcExpression::Type();
    gcAction::Type();
    gcValue::Type();
    gcLValue::Type();
    gcValUnaryOp::Type();
    gcValBinaryOp::Type();
    gcValTrinaryOp::Type();
    gcValNumber::Type();
    // Abstract, like gcStringLValue below: no object of exactly either class can exist, yet both
    // are registered as types in their own right.
    gcStringValue::Type();
    gcStringLValue::Type();
    gcValControllerState::Type();
    gcMessageHandler::Type();
}

// The control-flow statements.
static void gcRegisterScriptStatementTypes()
{
    gcDoEvaluation::Type();
    gcDoSetValue::Type();
    gcDoSwitch::Type();
    // Neither gcDoSwitchCase nor gcValCaseRange has an include named after it; their declarations
    // arrive through the other headers.
    gcDoSwitchCase::Type();
    gcValCaseRange::Type();
    gcDoWhile::Type();
    gcDoEntityFindAttachedBase::Type();
    gcDoCameraMode::Type();
}

// The statements that steer the interpreter: calls, returns, state changes and the running
// frame's parameters.
static void gcRegisterScriptFlowTypes()
{
    gcDoBreak::Type();
    gcDoReturn::Type();
    gcDoFunction::Type();
    gcDoLog::Type();
    gcDoChangeState::Type();
    gcDoStateFunction::Type();
    gcDoStateParentHandler::Type();
    gcDoSetEventEnumParam::Type();
    gcDoSetEventObject::Type();
    gcDoSetEventObjectArray::Type();
}

// The values that read an entity's state, numbers and velocity, and the relationship statements.
static void gcRegisterScriptEntityStateTypes()
{
    gcValEntityIsValid::Type();
    gcValEntityIsActive::Type();
    gcValEntityIsLocallyControlled::Type();
    gcValEntityIsAttacking::Type();
    gcValEntityIsInFluid::Type();
    gcValEntityPrimaryController::Type();
    gcValEntityHasAnimation::Type();
    gcValEntityCurrAnimOffset::Type();
    gcValEntityVelocity::Type();
    gcValEntityVariable::Type();
    gcValEntityConstant::Type();
    gcValEntityTimeSince::Type();
    gcValEntityHasVariables::Type();
    gcValEntityHasConstants::Type();
    gcValEntityHasTimeSince::Type();
    gcDoSetObjectRelationship::Type();
    gcDoObjectForEachRelationship::Type();
}

// The definitions that scripts share.
static void gcRegisterScriptDefinitionTypes()
{
    gcEnumerationEntry::Type();
    gcEnumeration::Type();
    gcConstant::Type();
    gcVariable::Type();
    gcExternalVariable::Type();
    gcFunction::Type();
    gcNamedSet::Type();
    gcBoolSet::Type();
    gcFloatSet::Type();
    gcStringSet::Type();
}

// String tables and the text values built on them.
static void gcRegisterScriptTextTypes()
{
    gcString::Type();
    gcStringTable::Type();
    gcStringTableValue::Type();
    gcFormatString::Type();
}

// The selectors through which statements name what they act on.
static void gcRegisterScriptSelectorTypes()
{
    gcDesiredObject::Type();
    gcDesiredEntity::Type();
    gcDesiredEnumerationEntry::Type();
    gcDesiredEnumeration::Type();
    gcDesiredEventParams::Type();
    gcDesiredEntityTemplate::Type();
    gcDesiredCamera::Type();
    // The selectors from here through gcDesiredUIDialog have no include named after them, so
    // removing a selector header that looks unneeded can take their declarations away.
    gcDesiredPath::Type();
    gcDesiredPoint::Type();
    gcDesiredSoundData::Type();
    gcDesiredSprite::Type();
    gcDesiredStringTable::Type();
    gcDesiredTableTemplate::Type();
    gcDesiredTimer::Type();
    gcDesiredTrigger::Type();
    gcDesiredSkin::Type();
    gcDesiredPortal::Type();
    gcDesiredCustomAnimation::Type();
    gcDesiredCustomAttack::Type();
    gcDesiredUIDialog::Type();
    gcDesiredString::Type();
    gcDesiredUIWidget::Type();
}

// Has to finish before a data file naming a script class is read. The load hook assigned at the
// end is a single pointer: it replaces whatever cFactoryLoad held, and a later assignment
// elsewhere would cut the state machines off from their final step.
void gcScriptStaticInit()
{
    // Constant-initialised, so it already reads false when a static initialiser in another
    // translation unit calls in before this file's own initialisers have run.
    static bool s_done = false;
    if (s_done) {
        return;
    }
    // Set before the work rather than after it, so a call that comes back here while the
    // registrations are running returns at once instead of starting them again.
    s_done = true;
    // The type table and the core's classes come first.
    cCoreStaticInit();
    // The calls do not follow the order in which the helpers are defined above: definitions and
    // selectors are registered before the entity values and the text classes.
    gcRegisterScriptCoreTypes();
    gcRegisterScriptStatementTypes();
    gcRegisterScriptFlowTypes();
    gcRegisterScriptDefinitionTypes();
    gcRegisterScriptSelectorTypes();
    gcRegisterScriptEntityStateTypes();
    gcRegisterScriptTextTypes();
    // State machines read during a factory load get their final links and whole tables when the
    // load ends, on its thread, before anything runs them.
    cFactoryLoad::s_pOnEnded = &gcStateMachine::ResetLoaded;
}

namespace {
// Runs before main in every program that links the script module.
struct gcScriptStaticInitRunner
{
    // C++ fixes no order between this constructor and static initialisers in other translation
    // units. One that needs the script classes must call gcScriptStaticInit itself; whichever call
    // comes second does nothing.
    gcScriptStaticInitRunner() { gcScriptStaticInit(); }
} s_scriptStaticInit;
} // namespace

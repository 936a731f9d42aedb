// The game layer's classes and message types as they are registered, within each parent in the
// order of registration. A class that is built puts its GetNewFunc here and registers through its
// row (GC_DEFINE_GAME_TYPE), or with the same values through its own type members.

#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcExternalCinematic.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/cinematic/gcVoiceOver.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcLightingConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/entity/animation/gcAnimationEvents.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/attacks/gcEntityCustomAnimation.h"
#include "game/entity/attacks/gcEntityCustomAttack.h"
#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/subgeom/gcDynamicModelController.h"
#include "game/entity/subgeom/gcGeomCurveController.h"
#include "game/entity/partial/gcLookAtController.h"
#include "game/entity/subgeom/gcGeomTrailController.h"
#include "game/entity/subgeom/gcParticleSystemController.h"
#include "game/entity/subgeom/gcShadowController.h"
#include "game/entity/relationships/gcEntityRelationship.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/controllers/gcNPCBipedController.h"
#include "game/entity/controllers/gcNPCFlyingController.h"
#include "game/entity/controllers/gcPCBipedController.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/entity/partial/gcPartialEntityController.h"
#include "game/entity/controllers/gcSimpleController.h"
#include "game/entity/controllers/gcStationaryController.h"
#include "game/entity/controllers/gcProjectileController.h"
#include "game/entity/controllers/gcRigidBodyController.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/actions/gcDoDecalSpawn.h"
#include "game/script/loading/gcDoLoadMap.h"
#include "game/script/loading/gcDoLoadRegionSet.h"
#include "game/script/loading/gcDoObjectLoad.h"
#include "game/script/loading/gcValMapLoading.h"
#include "game/script/values/gcValEntityScreenValue.h"
#include "game/script/values/gcValNavMeshDirection.h"
#include "game/script/actions/gcDoCylinderBallCollision.h"
#include "game/script/actions/gcDoEntityActivate.h"
#include "game/script/actions/gcDoEntityActivatePartialController.h"
#include "game/script/actions/gcDoEntityAssignPath.h"
#include "game/script/actions/gcDoEntityAttack.h"
#include "game/script/actions/gcDoEntityCastRay.h"
#include "game/script/actions/gcDoEntityMoveToPoint.h"
#include "game/script/actions/gcDoEntityPartialBodyAttack.h"
#include "game/script/actions/gcDoEntityPlayAnimation.h"
#include "game/script/actions/gcDoEntityPlayPartialBodyAnimation.h"
#include "game/script/actions/gcDoEntitySendMessage.h"
#include "game/script/actions/gcDoEntitySendPartialControllerMessage.h"
#include "game/script/actions/gcDoEntitySetGeomCurveTarget.h"
#include "game/script/actions/gcDoEntitySetLookAtTarget.h"
#include "game/script/actions/gcDoEntitySetOpacity.h"
#include "game/script/actions/gcDoEntitySetPrimaryController.h"
#include "game/script/actions/gcDoEntitySetScale.h"
#include "game/script/actions/gcDoEntityAttach.h"
#include "game/script/actions/gcDoEntityFindAttached.h"
#include "game/script/actions/gcDoEntityForEach.h"
#include "game/script/actions/gcDoEntityApplyRigidBodyImpulse.h"
#include "game/script/actions/gcDoEntityBipedSetShape.h"
#include "game/script/actions/gcDoEntitySetAttractor.h"
#include "game/script/actions/gcDoEntitySetCollisionMask.h"
#include "game/script/actions/gcDoPhysicsOp.h"
#include "game/script/actions/gcDoEntityPlaySound.h"
#include "game/script/actions/gcDoEntitySetSkin.h"
#include "game/script/actions/gcDoEntitySpawn.h"
#include "game/script/console/gcDoConsoleOp.h"
#include "game/script/media/gcDoPlay2dSound.h"
#include "game/script/media/gcDoPlayCinematic.h"
#include "game/script/media/gcDoPlayMovie.h"
#include "game/script/console/gcValConsoleInfo.h"
#include "game/script/console/gcValDriveStatus.h"
#include "game/script/console/gcValWiiSnapshot.h"
#include "game/script/actions/gcDoEntitySubGeomOp.h"
#include "game/script/camera/gcDoCameraFollowEntity.h"
#include "game/script/camera/gcDoCameraOp.h"
#include "game/script/camera/gcValCameraVariable.h"
#include "game/script/camera/gcValCinematicInfo.h"
#include "game/script/controllers/gcValControllerVariables.h"
#include "game/script/controllers/gcValEntityControllerVariable.h"
#include "game/script/controllers/gcValEntitySoundFrequency.h"
#include "game/script/actions/gcDoQueryNavMesh.h"
#include "game/script/controllers/gcValPartialControllerValues.h"
#include "net/gcMsgAssignPlayerId.h"
#include "net/gcMsgConnected.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgRequestLoadedState.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgAckPlayerState.h"
#include "net/gcMsgCheckSynchronization.h"
#include "net/gcMsgCinematicEnded.h"
#include "net/gcMsgPlayCinematic.h"
#include "net/gcMsgPlayMovie.h"
#include "net/gcMsgSynchronize.h"
#include "net/gcMsgAssignEntityControl.h"
#include "net/gcMsgAttachEntity.h"
#include "net/gcMsgEntityDestroy.h"
#include "net/gcMsgEntityMoveTo.h"
#include "net/gcMsgEntitySpawn.h"
#include "net/gcMsgUpdateGameState.h"
#include "net/gcMsgUpdateMapState.h"
#include "net/gcMsgUpdatePlayerState.h"
#include "net/gcMsgUpdateRegionState.h"
#include "net/gcMsgAckEntityState.h"
#include "net/gcMsgEntitySendMessage.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/gcMsgUpdateEntityStateSimulated.h"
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
#include "game/script/flow/gcDoTimerActivate.h"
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
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/statements/gcDoBreak.h"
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
#include "game/script/tables/gcDoTableQuery.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcTableTemplate.h"
#include "game/script/tables/gcValTableEntry.h"
#include "game/script/tables/gcValTableInfo.h"
#include "game/script/text/gcDoSetStringValue.h"
#include "game/script/text/gcFormatString.h"
#include "game/script/text/gcLobbyStrings.h"
#include "game/script/text/gcNetworkStrings.h"
#include "game/script/text/gcSimpleStrings.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/script/text/gcStringTableValue.h"
#include "game/script/text/gcGenericSubscriber.h"
#include "game/script/text/gcProfileString.h"
#include "game/script/text/gcSettingsSubscribers.h"
#include "game/script/text/gcTableString.h"
#include "game/script/text/gcUIControlString.h"
#include "game/script/ui/gcValUI.h"
#include "game/script/ui/gcValUIGeometry.h"
#include "game/script/ui/gcValUIListInfo.h"
#include "game/script/ui/gcValUITexCoord.h"
#include "game/script/ui/gcValUIVar.h"
#include "game/script/values/gcValControllerState.h"
#include "game/script/values/gcValEnumerationEntry.h"
#include "game/script/values/gcValEventVar.h"
#include "game/script/values/gcValObjectTests.h"
#include "game/script/values/gcValRandomNumber.h"
#include "game/script/values/gcValStateTimer.h"
#include "game/script/values/gcValStringCompare.h"
#include "game/script/values/gcValStringIndex.h"
#include "game/script/values/gcValVariable.h"
#include "game/script/values/gcValEntityHasVariables.h"
#include "game/script/values/gcValEntityIsValid.h"
#include "game/script/values/gcValEntityPrimaryController.h"
#include "game/script/values/gcValEntityVariable.h"
#include "game/script/values/gcValEntityDirection.h"
#include "game/script/values/gcValEntityDistance.h"
#include "game/script/values/gcValEntityPathDirection.h"
#include "game/script/values/gcValEntityPathDistance.h"
#include "game/script/values/gcValEntityVelocity.h"
#include "game/script/values/gcValPointValue.h"
#include "game/script/values/gcValUserStatus.h"
#include "game/script/players/gcPlayerActions.h"
#include "game/script/players/gcInputActions.h"
#include "game/script/players/gcInputValues.h"
#include "game/script/network/gcDoNetworkOp.h"
#include "game/script/network/gcDoStatsTrackingOp.h"
#include "game/script/network/gcLobbyActions.h"
#include "game/script/network/gcLobbyValues.h"
#include "game/script/network/gcValHeadset.h"
#include "game/script/network/gcValNetworkState.h"
#include "game/script/network/gcValStatsTracking.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "game/script/saves/gcValGameSetting.h"
#include "game/script/saves/gcValMemCardStatus.h"
#include "game/script/saves/gcValSaveGame.h"
#include "game/script/world/gcDoTriggerActivate.h"
#include "game/script/ui/gcDoUIEditBoxOp.h"
#include "game/script/ui/gcDoUIFade.h"
#include "game/script/ui/gcDoUIListOp.h"
#include "game/script/ui/gcDoUISendMessage.h"
#include "game/script/ui/gcDoUISetState.h"
#include "game/script/ui/gcDoUISetText.h"
#include "game/script/ui/gcDoUIWidgetForEach.h"
#include "game/script/ui/gcUIWidgetActions.h"
#include "game/script/world/gcDoUIShowDialog.h"
#include "game/script/world/gcDoViewportSetConfig.h"
#include "game/ui/controls/gcUIButton.h"
#include "game/ui/controls/gcUICheckBox.h"
#include "game/ui/controls/gcUIEditBox.h"
#include "game/ui/controls/gcUIMarqueeControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcUIGeom.h"
#include "game/ui/managers/gcViewport.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"
#include "game/ui/widgets/gcUIWidgetList.h"

// clang-format off
const gcGameTypeRow gcGameTypes::s_rows[gcGameTypes::kNumTypes] = {
    // under cBase (1)
    {356, 1, nullptr, nullptr, 0, false, &gcCinematicEvent::GetNewFunc, "gcCinematicEvent"},
    {361, 1, nullptr, nullptr, 0, false, &gcCinematicInstance::GetNewFunc, "gcCinematicInstance"},
    {166, 1, nullptr, nullptr, 0, false, &gcDesiredCamera::GetNewFunc, "gcDesiredCamera"},
    {421, 1, nullptr, nullptr, 0, false, &gcDesiredEnumerationEntry::GetNewFunc, "gcDesiredEnumerationEntry"},
    {339, 1, nullptr, nullptr, 0, false, &gcDesiredEventParams::GetNewFunc, "gcDesiredEventParams"},
    {300, 1, nullptr, nullptr, 0, true, nullptr, "gcDesiredObject"},
    {105, 1, nullptr, nullptr, 0, false, &gcEvent::GetNewFunc, "gcEvent"},
    {106, 1, nullptr, nullptr, 0, true, nullptr, "gcExpression"},
    {653, 1, nullptr, nullptr, 0, false, &gcConfig::GetNewFunc, "gcConfig"},
    {435, 1, nullptr, nullptr, 0, false, &gcGameSettings::GetNewFunc, "gcGameSettings"},
    {252, 1, nullptr, nullptr, 0, false, &gcLightingConfig::GetNewFunc, "gcLightingConfig"},
    {278, 1, nullptr, nullptr, 0, false, &gcMessageHandler::GetNewFunc, "gcMessageHandler"},
    {173, 1, nullptr, nullptr, 0, true, nullptr, "gcNamedSet"},
    {305, 1, nullptr, nullptr, 0, true, nullptr, "gcObjectRelationship"},
    {254, 1, nullptr, nullptr, 0, false, &gcRegionSet::GetNewFunc, "gcRegionSet"},
    {217, 1, nullptr, nullptr, 0, false, &gcStateHandlerBase::GetNewFunc, "gcStateHandlerBase"},
    {446, 1, nullptr, nullptr, 0, false, &gcStreamedCinematicConfig::GetNewFunc, "gcStreamedCinematicConfig"},
    {135, 1, nullptr, nullptr, 0, false, &gcString::GetNewFunc, "gcString"},
    {368, 1, nullptr, nullptr, 0, true, nullptr, "gcStringValue"},
    {577, 1, nullptr, nullptr, 0, true, nullptr, "gcTableColumn"},
    {237, 1, nullptr, nullptr, 0, false, &gcUI::GetNewFunc, "gcUI"},
    {238, 1, nullptr, nullptr, 0, false, &gcViewport::GetNewFunc, "gcViewport"},
    {377, 1, nullptr, nullptr, 0, false, &gcAnimationEvent::GetNewFunc, "gcAnimationEvent"},
    {419, 1, nullptr, nullptr, 0, false, &gcAnimationEvents::GetNewFunc, "gcAnimationEvents"},
    {176, 1, nullptr, nullptr, 0, false, &gcEntityAnimationConfig::GetNewFunc, "gcEntityAnimationConfig"},
    {325, 1, nullptr, nullptr, 0, false, &gcEntityAttackHelper::GetNewFunc, "gcEntityAttackHelper"},
    {324, 1, nullptr, nullptr, 0, false, &gcEntityAttack::GetNewFunc, "gcEntityAttack"},
    {154, 1, nullptr, nullptr, 0, true, nullptr, "gcEntityControllerTemplate"},
    {160, 1, nullptr, nullptr, 0, false, &gcEntityGeomConfig::GetNewFunc, "gcEntityGeomConfig"},
    {162, 1, nullptr, nullptr, 0, false, &gcEntityRumbleConfig::GetNewFunc, "gcEntityRumbleConfig"},
    {161, 1, nullptr, nullptr, 0, false, &gcEntitySoundConfig::GetNewFunc, "gcEntitySoundConfig"},
    {260, 1, nullptr, nullptr, 0, true, nullptr, "gcPartialEntityControllerTemplate"},
    {261, 1, nullptr, nullptr, 0, false, &gcPartialEntityController::GetNewFunc, "gcPartialEntityController"},
    {190, 1, nullptr, nullptr, 0, false, &gcPlayer::GetNewFunc, "gcPlayer"},
    {469, 1, nullptr, nullptr, 0, true, nullptr, "gcSubGeomController"},
    // under cNamed (2)
    {170, 2, nullptr, nullptr, 0, false, &gcEnumerationEntry::GetNewFunc, "gcEnumerationEntry"},
    {502, 2, nullptr, nullptr, 0, false, &gcProfile::GetNewFunc, "gcProfile"},
    {275, 2, nullptr, nullptr, 0, false, &gcRegionSetGroup::GetNewFunc, "gcRegionSetGroup"},
    {181, 2, nullptr, nullptr, 0, false, &gcState::GetNewFunc, "gcState"},
    {200, 2, nullptr, nullptr, 0, false, &gcStateFunction::GetNewFunc, "gcStateFunction"},
    {276, 2, nullptr, nullptr, 0, false, &gcStreamedCinematicConfigGroup::GetNewFunc, "gcStreamedCinematicConfigGroup"},
    {132, 2, nullptr, nullptr, 0, true, nullptr, "gcUIWidget"},
    {153, 2, nullptr, nullptr, 0, true, nullptr, "gcEntityController"},
    // under cObject (3)
    {355, 3, "Cinematics", "cin", 0, false, &gcCinematic::GetNewFunc, "gcCinematic"},
    {521, 3, "Cinematics", "ecn", 1, false, &gcExternalCinematic::GetNewFunc, "gcExternalCinematic"},
    {123, 3, "Constants", "k", 5, false, &gcConstant::GetNewFunc, "gcConstant"},
    {171, 3, "Enumerations", "enu", 5, false, &gcEnumeration::GetNewFunc, "gcEnumeration"},
    {357, 3, "External Variables", "ekv", 1, false, &gcExternalVariable::GetNewFunc, "gcExternalVariable"},
    {116, 3, "Functions", "fn", 5, false, &gcFunction::GetNewFunc, "gcFunction"},
    {440, 3, "Configurations", "cfg", 1, false, &gcConfiguration::GetNewFunc, "gcConfiguration"},
    {182, 3, "StateMachines", "sm", 5, false, &gcStateMachine::GetNewFunc, "gcStateMachine"},
    {103, 3, "StaticInstances", "sti", 0, false, &gcStaticInstance::GetNewFunc, "gcStaticInstance"},
    {284, 3, "StringTables", "stb", 5, false, &gcStringTable::GetNewFunc, "gcStringTable"},
    {534, 3, "TableTemplates", "tt", 5, false, &gcTableTemplate::GetNewFunc, "gcTableTemplate"},
    {221, 3, "Timers", "tim", 4, false, &gcTimer::GetNewFunc, "gcTimer"},
    {155, 3, "Triggers", "trg", 0, false, &gcTrigger::GetNewFunc, "gcTrigger"},
    {129, 3, "Dialogs", "dlg", 5, false, &gcUIDialog::GetNewFunc, "gcUIDialog"},
    {121, 3, "Variables", "kv", 4, false, &gcVariable::GetNewFunc, "gcVariable"},
    {544, 3, "RoomInstances", "rmi", 2, false, &gcRoomInstance::GetNewFunc, "gcRoomInstance"},
    {140, 3, "Entities", "ent", 0, false, &gcEntity::GetNewFunc, "gcEntity"},
    {406, 3, "CustomAnimations", "can", 5, false, &gcEntityCustomAnimation::GetNewFunc, "gcEntityCustomAnimation"},
    {461, 3, "CustomAttacks", "cat", 5, false, &gcEntityCustomAttack::GetNewFunc, "gcEntityCustomAttack"},
    {142, 3, "EntityTemplates", "et", 5, false, &gcEntityTemplate::GetNewFunc, "gcEntityTemplate"},
    // under cFactory (5)
    {100, 5, "Games", "gam", 1, false, &gcGame::GetNewFunc, "gcGame"},
    {399, 5, "LoadingScreens", "ls", 1, false, &gcLoadingScreen::GetNewFunc, "gcLoadingScreen"},
    {179, 5, nullptr, nullptr, 0, true, nullptr, "gcRegionBase"},
    {363, 5, "Cinematics", "cin", 1, false, &gcStreamedCinematic::GetNewFunc, "gcStreamedCinematic"},
    // under cGroup (4)
    {360, 4, nullptr, nullptr, 8, false, &gcCinematicGroup::GetNewFunc, "gcCinematicGroup"},
    {522, 4, nullptr, nullptr, 8, false, &gcExternalCinematicGroup::GetNewFunc, "gcExternalCinematicGroup"},
    {124, 4, nullptr, nullptr, 8, false, &gcConstantGroup::GetNewFunc, "gcConstantGroup"},
    {172, 4, nullptr, nullptr, 8, false, &gcEnumerationGroup::GetNewFunc, "gcEnumerationGroup"},
    {359, 4, nullptr, nullptr, 8, false, &gcExternalVariableGroup::GetNewFunc, "gcExternalVariableGroup"},
    {117, 4, nullptr, nullptr, 8, false, &gcFunctionGroup::GetNewFunc, "gcFunctionGroup"},
    {183, 4, nullptr, nullptr, 8, false, &gcStateMachineGroup::GetNewFunc, "gcStateMachineGroup"},
    {104, 4, nullptr, nullptr, 8, false, &gcStaticInstanceGroup::GetNewFunc, "gcStaticInstanceGroup"},
    {136, 4, nullptr, nullptr, 8, false, &gcStringTableGroup::GetNewFunc, "gcStringTableGroup"},
    {535, 4, nullptr, nullptr, 8, false, &gcTableTemplateGroup::GetNewFunc, "gcTableTemplateGroup"},
    {222, 4, nullptr, nullptr, 8, false, &gcTimerGroup::GetNewFunc, "gcTimerGroup"},
    {156, 4, nullptr, nullptr, 8, false, &gcTriggerGroup::GetNewFunc, "gcTriggerGroup"},
    {139, 4, nullptr, nullptr, 8, false, &gcUIDialogGroup::GetNewFunc, "gcUIDialogGroup"},
    {122, 4, nullptr, nullptr, 8, false, &gcVariableGroup::GetNewFunc, "gcVariableGroup"},
    {545, 4, nullptr, nullptr, 8, false, &gcRoomInstanceGroup::GetNewFunc, "gcRoomInstanceGroup"},
    {141, 4, nullptr, nullptr, 8, false, &gcEntityGroup::GetNewFunc, "gcEntityGroup"},
    {407, 4, nullptr, nullptr, 8, false, &gcEntityCustomAnimationGroup::GetNewFunc, "gcEntityCustomAnimationGroup"},
    {462, 4, nullptr, nullptr, 8, false, &gcEntityCustomAttackGroup::GetNewFunc, "gcEntityCustomAttackGroup"},
    {143, 4, nullptr, nullptr, 8, false, &gcEntityTemplateGroup::GetNewFunc, "gcEntityTemplateGroup"},
    // under cListSubscriber (391)
    {515, 391, nullptr, nullptr, 0, false, &gcGenericSubscriber::GetNewFunc, "gcGenericSubscriber"},
    {495, 391, nullptr, nullptr, 0, false, &gcProfileSubscriber::GetNewFunc, "gcProfileSubscriber"},
    {437, 391, nullptr, nullptr, 0, false, &gcSaveGameSubscriber::GetNewFunc, "gcSaveGameSubscriber"},
    // under gcNamedSet (173)
    {175, 173, nullptr, nullptr, 0, false, &gcBoolSet::GetNewFunc, "gcBoolSet"},
    {174, 173, nullptr, nullptr, 0, false, &gcFloatSet::GetNewFunc, "gcFloatSet"},
    {493, 173, nullptr, nullptr, 0, false, &gcStringSet::GetNewFunc, "gcStringSet"},
    {177, 173, nullptr, nullptr, 0, false, &gcEntityAnimationConfigSet::GetNewFunc, "gcEntityAnimationConfigSet"},
    {327, 173, nullptr, nullptr, 0, false, &gcEntityAttackSet::GetNewFunc, "gcEntityAttackSet"},
    // under gcDesiredObject (300)
    {511, 300, nullptr, nullptr, 0, false, &gcDesiredCustomAnimation::GetNewFunc, "gcDesiredCustomAnimation"},
    {463, 300, nullptr, nullptr, 0, false, &gcDesiredCustomAttack::GetNewFunc, "gcDesiredCustomAttack"},
    {301, 300, nullptr, nullptr, 0, false, &gcDesiredEntity::GetNewFunc, "gcDesiredEntity"},
    {422, 300, nullptr, nullptr, 0, false, &gcDesiredEntityTemplate::GetNewFunc, "gcDesiredEntityTemplate"},
    {705, 300, nullptr, nullptr, 0, false, &gcDesiredEnumeration::GetNewFunc, "gcDesiredEnumeration"},
    {319, 300, nullptr, nullptr, 0, false, &gcDesiredPath::GetNewFunc, "gcDesiredPath"},
    {333, 300, nullptr, nullptr, 0, false, &gcDesiredPoint::GetNewFunc, "gcDesiredPoint"},
    {508, 300, nullptr, nullptr, 0, false, &gcDesiredSoundData::GetNewFunc, "gcDesiredSoundData"},
    {366, 300, nullptr, nullptr, 0, false, &gcDesiredSprite::GetNewFunc, "gcDesiredSprite"},
    {464, 300, nullptr, nullptr, 0, false, &gcDesiredStringTable::GetNewFunc, "gcDesiredStringTable"},
    {533, 300, nullptr, nullptr, 0, false, &gcDesiredString::GetNewFunc, "gcDesiredString"},
    {235, 300, nullptr, nullptr, 0, false, &gcDesiredTableTemplate::GetNewFunc, "gcDesiredTableTemplate"},
    {303, 300, nullptr, nullptr, 0, false, &gcDesiredTimer::GetNewFunc, "gcDesiredTimer"},
    {302, 300, nullptr, nullptr, 0, false, &gcDesiredTrigger::GetNewFunc, "gcDesiredTrigger"},
    {365, 300, nullptr, nullptr, 0, false, &gcDesiredUIDialog::GetNewFunc, "gcDesiredUIDialog"},
    {489, 300, nullptr, nullptr, 0, false, &gcDesiredUIWidget::GetNewFunc, "gcDesiredUIWidget"},
    {530, 300, nullptr, nullptr, 0, false, &gcDesiredSkin::GetNewFunc, "gcDesiredSkin"},
    {549, 300, nullptr, nullptr, 0, false, &gcDesiredPortal::GetNewFunc, "gcDesiredPortal"},
    // under gcStringValue (368)
    {587, 368, nullptr, nullptr, 0, false, &gcEventString::GetNewFunc, "gcEventString"},
    {234, 368, nullptr, nullptr, 0, false, &gcFormatString::GetNewFunc, "gcFormatString"},
    {460, 368, nullptr, nullptr, 0, false, &gcGameStrings::GetNewFunc, "gcGameStrings"},
    {425, 368, nullptr, nullptr, 0, false, &gcLanguageStrings::GetNewFunc, "gcLanguageStrings"},
    {255, 368, nullptr, nullptr, 0, false, &gcLobbyAccountStrings::GetNewFunc, "gcLobbyAccountStrings"},
    {452, 368, nullptr, nullptr, 0, false, &gcLobbyFriendStrings::GetNewFunc, "gcLobbyFriendStrings"},
    {503, 368, nullptr, nullptr, 0, false, &gcLobbyMailStrings::GetNewFunc, "gcLobbyMailStrings"},
    {293, 368, nullptr, nullptr, 0, false, &gcLobbyScoreboardStrings::GetNewFunc, "gcLobbyScoreboardStrings"},
    {296, 368, nullptr, nullptr, 0, false, &gcLobbyScoreboardRowStrings::GetNewFunc, "gcLobbyScoreboardRowStrings"},
    {396, 368, nullptr, nullptr, 0, false, &gcLobbyUserStrings::GetNewFunc, "gcLobbyUserStrings"},
    {248, 368, nullptr, nullptr, 0, false, &gcNetworkConfigStrings::GetNewFunc, "gcNetworkConfigStrings"},
    {379, 368, nullptr, nullptr, 0, false, &gcStringTableValue::GetNewFunc, "gcStringTableValue"},
    {369, 368, nullptr, nullptr, 0, true, &gcStringLValue::GetNewFunc, "gcStringLValue"},
    {163, 368, nullptr, nullptr, 0, false, &gcUserStrings::GetNewFunc, "gcUserStrings"},
    // under gcStringLValue (369)
    {370, 369, nullptr, nullptr, 0, false, &gcLobbyConfigStrings::GetNewFunc, "gcLobbyConfigStrings"},
    {388, 369, nullptr, nullptr, 0, false, &gcLobbyGameStrings::GetNewFunc, "gcLobbyGameStrings"},
    {494, 369, nullptr, nullptr, 0, false, &gcProfileString::GetNewFunc, "gcProfileString"},
    {233, 369, nullptr, nullptr, 0, false, &gcStatsTrackingStrings::GetNewFunc, "gcStatsTrackingStrings"},
    {537, 369, nullptr, nullptr, 0, false, &gcTableString::GetNewFunc, "gcTableString"},
    {378, 369, nullptr, nullptr, 0, false, &gcUIControlString::GetNewFunc, "gcUIControlString"},
    {481, 369, nullptr, nullptr, 0, false, &gcPlayerStrings::GetNewFunc, "gcPlayerStrings"},
    // under gcRegionBase (179)
    {101, 179, "Maps", "map", 1, false, &gcMap::GetNewFunc, "gcMap"},
    {102, 179, "Regions", "rgn", 1, false, &gcRegion::GetNewFunc, "gcRegion"},
    // under gcStateHandlerBase (217)
    {209, 217, nullptr, nullptr, 0, false, &gcStateHandler::GetNewFunc, "gcStateHandler"},
    {218, 217, nullptr, nullptr, 0, false, &gcStateDefaultHandler::GetNewFunc, "gcStateDefaultHandler"},
    // under eSurface (57)
    {126, 57, nullptr, nullptr, 0, false, &gcSurface::GetNewFunc, "gcSurface"},
    // under gcTableColumn (577)
    {578, 577, nullptr, nullptr, 0, false, &gcTableColumnByte::GetNewFunc, "gcTableColumnByte"},
    {579, 577, nullptr, nullptr, 0, false, &gcTableColumnShort::GetNewFunc, "gcTableColumnShort"},
    {580, 577, nullptr, nullptr, 0, false, &gcTableColumnFloat::GetNewFunc, "gcTableColumnFloat"},
    {581, 577, nullptr, nullptr, 0, false, &gcTableColumnStringTable::GetNewFunc, "gcTableColumnStringTable"},
    {582, 577, nullptr, nullptr, 0, false, &gcTableColumnStringBuffer::GetNewFunc, "gcTableColumnStringBuffer"},
    {583, 577, nullptr, nullptr, 0, false, &gcTableColumnGUID::GetNewFunc, "gcTableColumnGUID"},
    // under gcUITextControl (512)
    {517, 512, nullptr, nullptr, 0, false, &gcUIButton::GetNewFunc, "gcUIButton"},
    {127, 512, nullptr, nullptr, 0, false, &gcUICheckBox::GetNewFunc, "gcUICheckBox"},
    {371, 512, nullptr, nullptr, 0, false, &gcUIEditBox::GetNewFunc, "gcUIEditBox"},
    {191, 512, nullptr, nullptr, 0, false, &gcUIMarqueeControl::GetNewFunc, "gcUIMarqueeControl"},
    // under gcUIWidget (132)
    {513, 132, nullptr, nullptr, 0, false, &gcUIControl::GetNewFunc, "gcUIControl"},
    {133, 132, nullptr, nullptr, 0, false, &gcUIWidgetGroup::GetNewFunc, "gcUIWidgetGroup"},
    // under eDynamicGeom (23)
    {130, 23, nullptr, nullptr, 0, false, &gcUIGeom::GetNewFunc, "gcUIGeom"},
    // under eDynamicGeomTemplate (34)
    {131, 34, nullptr, nullptr, 0, false, &gcUIGeomTemplate::GetNewFunc, "gcUIGeomTemplate"},
    // under gcUIControl (513)
    {512, 513, nullptr, nullptr, 0, false, &gcUITextControl::GetNewFunc, "gcUITextControl"},
    // under gcUIWidgetGroup (133)
    {134, 133, nullptr, nullptr, 0, false, &gcUIWidgetList::GetNewFunc, "gcUIWidgetList"},
    // under eSoundData (38)
    {354, 38, "VoiceOvers", "vo", 1, false, &gcVoiceOver::GetNewFunc, "gcVoiceOver"},
    // under gcCreatureControllerTemplate (184)
    {571, 184, nullptr, nullptr, 0, true, nullptr, "gcVehicleControllerTemplate"},
    {186, 184, nullptr, nullptr, 0, true, nullptr, "gcBipedControllerTemplate"},
    {428, 184, nullptr, nullptr, 0, true, nullptr, "gcFlyingControllerTemplate"},
    // under gcCreatureController (185)
    {572, 185, nullptr, nullptr, 0, true, nullptr, "gcVehicleController"},
    {187, 185, nullptr, nullptr, 0, true, nullptr, "gcBipedController"},
    {429, 185, nullptr, nullptr, 0, true, nullptr, "gcFlyingController"},
    // under gcExpression (106)
    {107, 106, nullptr, nullptr, 0, true, &gcAction::GetNewFunc, "gcAction"},
    {108, 106, nullptr, nullptr, 128, true, &gcValue::GetNewFunc, "gcValue"},
    // under gcAction (107)
    {245, 107, nullptr, nullptr, 0, false, &gcDoBreak::GetNewFunc, "gcDoBreak"},
    {591, 107, nullptr, nullptr, 0, true, nullptr, "gcDoCameraMode"},
    {589, 107, nullptr, nullptr, 0, false, &gcDoCameraOp::GetNewFunc, "gcDoCameraOp"},
    {194, 107, nullptr, nullptr, 0, false, &gcDoChangeState::GetNewFunc, "gcDoChangeState"},
    {479, 107, nullptr, nullptr, 0, false, &gcDoConsoleOp::GetNewFunc, "gcDoConsoleOp"},
    {165, 107, nullptr, nullptr, 0, false, &gcDoDecalSpawn::GetNewFunc, "gcDoDecalSpawn"},
    {195, 107, nullptr, nullptr, 0, false, &gcDoEntityActivate::GetNewFunc, "gcDoEntityActivate"},
    {266, 107, nullptr, nullptr, 0, false, &gcDoEntityActivatePartialController::GetNewFunc, "gcDoEntityActivatePartialController"},
    {450, 107, nullptr, nullptr, 0, false, &gcDoEntityApplyRigidBodyImpulse::GetNewFunc, "gcDoEntityApplyRigidBodyImpulse"},
    {342, 107, nullptr, nullptr, 0, false, &gcDoEntityAttach::GetNewFunc, "gcDoEntityAttach"},
    {328, 107, nullptr, nullptr, 128, false, &gcDoEntityAttack::GetNewFunc, "gcDoEntityAttack"},
    {393, 107, nullptr, nullptr, 0, false, &gcDoEntityBipedSetShape::GetNewFunc, "gcDoEntityBipedSetShape"},
    {281, 107, nullptr, nullptr, 128, false, &gcDoEntityCastRay::GetNewFunc, "gcDoEntityCastRay"},
    {343, 107, nullptr, nullptr, 0, true, nullptr, "gcDoEntityFindAttachedBase"},
    {125, 107, nullptr, nullptr, 0, false, &gcDoEntityAssignPath::GetNewFunc, "gcDoEntityAssignPath"},
    {310, 107, nullptr, nullptr, 0, false, &gcDoEntityForEach::GetNewFunc, "gcDoEntityForEach"},
    {220, 107, nullptr, nullptr, 0, false, &gcDoEntityMoveToPoint::GetNewFunc, "gcDoEntityMoveToPoint"},
    {329, 107, nullptr, nullptr, 128, false, &gcDoEntityPartialBodyAttack::GetNewFunc, "gcDoEntityPartialBodyAttack"},
    {193, 107, nullptr, nullptr, 128, false, &gcDoEntityPlayAnimation::GetNewFunc, "gcDoEntityPlayAnimation"},
    {268, 107, nullptr, nullptr, 128, false, &gcDoEntityPlayPartialBodyAnimation::GetNewFunc, "gcDoEntityPlayPartialBodyAnimation"},
    {335, 107, nullptr, nullptr, 128, false, &gcDoEntityPlaySound::GetNewFunc, "gcDoEntityPlaySound"},
    {192, 107, nullptr, nullptr, 128, false, &gcDoEntitySendMessage::GetNewFunc, "gcDoEntitySendMessage"},
    {267, 107, nullptr, nullptr, 128, false, &gcDoEntitySendPartialControllerMessage::GetNewFunc, "gcDoEntitySendPartialControllerMessage"},
    {507, 107, nullptr, nullptr, 0, false, &gcDoEntitySetAttractor::GetNewFunc, "gcDoEntitySetAttractor"},
    {332, 107, nullptr, nullptr, 0, false, &gcDoEntitySetCollisionMask::GetNewFunc, "gcDoEntitySetCollisionMask"},
    {472, 107, nullptr, nullptr, 0, false, &gcDoEntitySetGeomCurveTarget::GetNewFunc, "gcDoEntitySetGeomCurveTarget"},
    {283, 107, nullptr, nullptr, 0, false, &gcDoEntitySetLookAtTarget::GetNewFunc, "gcDoEntitySetLookAtTarget"},
    {285, 107, nullptr, nullptr, 0, false, &gcDoEntitySetPrimaryController::GetNewFunc, "gcDoEntitySetPrimaryController"},
    {205, 107, nullptr, nullptr, 0, false, &gcDoEntitySetScale::GetNewFunc, "gcDoEntitySetScale"},
    {666, 107, nullptr, nullptr, 0, false, &gcDoEntitySetOpacity::GetNewFunc, "gcDoEntitySetOpacity"},
    {308, 107, nullptr, nullptr, 0, false, &gcDoEntitySetSkin::GetNewFunc, "gcDoEntitySetSkin"},
    {224, 107, nullptr, nullptr, 0, false, &gcDoEntitySpawn::GetNewFunc, "gcDoEntitySpawn"},
    {448, 107, nullptr, nullptr, 0, false, &gcDoEntitySubGeomOp::GetNewFunc, "gcDoEntitySubGeomOp"},
    {118, 107, nullptr, nullptr, 0, false, &gcDoEvaluation::GetNewFunc, "gcDoEvaluation"},
    {115, 107, nullptr, nullptr, 128, false, &gcDoFunction::GetNewFunc, "gcDoFunction"},
    {529, 107, nullptr, nullptr, 0, false, &gcDoInputOp::GetNewFunc, "gcDoInputOp"},
    {178, 107, nullptr, nullptr, 0, false, &gcDoLoadMap::GetNewFunc, "gcDoLoadMap"},
    {180, 107, nullptr, nullptr, 0, false, &gcDoLoadRegionSet::GetNewFunc, "gcDoLoadRegionSet"},
    {394, 107, nullptr, nullptr, 0, false, &gcDoLobbyConfigureGame::GetNewFunc, "gcDoLobbyConfigureGame"},
    {454, 107, nullptr, nullptr, 0, false, &gcDoLobbyFriendOp::GetNewFunc, "gcDoLobbyFriendOp"},
    {499, 107, nullptr, nullptr, 0, false, &gcDoLobbyMailOp::GetNewFunc, "gcDoLobbyMailOp"},
    {385, 107, nullptr, nullptr, 0, false, &gcDoLobbyOp::GetNewFunc, "gcDoLobbyOp"},
    {291, 107, nullptr, nullptr, 0, false, &gcDoLobbyScoreboardOp::GetNewFunc, "gcDoLobbyScoreboardOp"},
    {459, 107, nullptr, nullptr, 0, false, &gcDoLobbyUserOp::GetNewFunc, "gcDoLobbyUserOp"},
    {113, 107, nullptr, nullptr, 0, false, &gcDoLog::GetNewFunc, "gcDoLog"},
    {524, 107, nullptr, nullptr, 0, false, &gcDoMouseOp::GetNewFunc, "gcDoMouseOp"},
    {424, 107, nullptr, nullptr, 0, false, &gcDoNetworkOp::GetNewFunc, "gcDoNetworkOp"},
    {420, 107, nullptr, nullptr, 0, false, &gcDoObjectForEachRelationship::GetNewFunc, "gcDoObjectForEachRelationship"},
    {586, 107, nullptr, nullptr, 0, false, &gcDoObjectLoad::GetNewFunc, "gcDoObjectLoad"},
    {625, 107, nullptr, nullptr, 128, false, &gcDoCylinderBallCollision::GetNewFunc, "gcDoCylinderBallCollision"},
    {612, 107, nullptr, nullptr, 0, false, &gcDoPhysicsOp::GetNewFunc, "gcDoPhysicsOp"},
    {249, 107, nullptr, nullptr, 128, false, &gcDoPlay2dSound::GetNewFunc, "gcDoPlay2dSound"},
    {362, 107, nullptr, nullptr, 0, false, &gcDoPlayCinematic::GetNewFunc, "gcDoPlayCinematic"},
    {331, 107, nullptr, nullptr, 128, false, &gcDoPlayerAssignController::GetNewFunc, "gcDoPlayerAssignController"},
    {167, 107, nullptr, nullptr, 0, false, &gcDoPlayerSetEntity::GetNewFunc, "gcDoPlayerSetEntity"},
    {168, 107, nullptr, nullptr, 0, false, &gcDoPlayerSetViewport::GetNewFunc, "gcDoPlayerSetViewport"},
    {476, 107, nullptr, nullptr, 0, false, &gcDoPlayerWarp::GetNewFunc, "gcDoPlayerWarp"},
    {338, 107, nullptr, nullptr, 0, false, &gcDoPlayMovie::GetNewFunc, "gcDoPlayMovie"},
    {413, 107, nullptr, nullptr, 128, false, &gcDoQueryNavMesh::GetNewFunc, "gcDoQueryNavMesh"},
    {119, 107, nullptr, nullptr, 0, false, &gcDoReturn::GetNewFunc, "gcDoReturn"},
    {423, 107, nullptr, nullptr, 0, false, &gcDoSaveGameOp::GetNewFunc, "gcDoSaveGameOp"},
    {340, 107, nullptr, nullptr, 0, false, &gcDoSetEventEnumParam::GetNewFunc, "gcDoSetEventEnumParam"},
    {246, 107, nullptr, nullptr, 0, false, &gcDoSetEventObject::GetNewFunc, "gcDoSetEventObject"},
    {509, 107, nullptr, nullptr, 0, false, &gcDoSetEventObjectArray::GetNewFunc, "gcDoSetEventObjectArray"},
    {312, 107, nullptr, nullptr, 0, false, &gcDoSetObjectRelationship::GetNewFunc, "gcDoSetObjectRelationship"},
    {384, 107, nullptr, nullptr, 0, false, &gcDoSetStringValue::GetNewFunc, "gcDoSetStringValue"},
    {120, 107, nullptr, nullptr, 0, false, &gcDoSetValue::GetNewFunc, "gcDoSetValue"},
    {201, 107, nullptr, nullptr, 128, false, &gcDoStateFunction::GetNewFunc, "gcDoStateFunction"},
    {694, 107, nullptr, nullptr, 128, false, &gcDoStateParentHandler::GetNewFunc, "gcDoStateParentHandler"},
    {231, 107, nullptr, nullptr, 128, false, &gcDoStatsTrackingOp::GetNewFunc, "gcDoStatsTrackingOp"},
    {215, 107, nullptr, nullptr, 0, false, &gcDoSwitchCase::GetNewFunc, "gcDoSwitchCase"},
    {214, 107, nullptr, nullptr, 0, false, &gcDoSwitch::GetNewFunc, "gcDoSwitch"},
    {538, 107, nullptr, nullptr, 0, false, &gcDoTableQuery::GetNewFunc, "gcDoTableQuery"},
    {223, 107, nullptr, nullptr, 0, false, &gcDoTimerActivate::GetNewFunc, "gcDoTimerActivate"},
    {251, 107, nullptr, nullptr, 0, false, &gcDoTriggerActivate::GetNewFunc, "gcDoTriggerActivate"},
    {372, 107, nullptr, nullptr, 0, false, &gcDoUIEditBoxOp::GetNewFunc, "gcDoUIEditBoxOp"},
    {516, 107, nullptr, nullptr, 0, false, &gcDoUIEffect::GetNewFunc, "gcDoUIEffect"},
    {353, 107, nullptr, nullptr, 0, false, &gcDoUIFade::GetNewFunc, "gcDoUIFade"},
    {337, 107, nullptr, nullptr, 0, false, &gcDoUISetFocus::GetNewFunc, "gcDoUISetFocus"},
    {478, 107, nullptr, nullptr, 0, false, &gcDoUIListOp::GetNewFunc, "gcDoUIListOp"},
    {514, 107, nullptr, nullptr, 0, false, &gcDoUISendMessage::GetNewFunc, "gcDoUISendMessage"},
    {236, 107, nullptr, nullptr, 0, false, &gcDoUISetFont::GetNewFunc, "gcDoUISetFont"},
    {230, 107, nullptr, nullptr, 0, false, &gcDoUISetOrigin::GetNewFunc, "gcDoUISetOrigin"},
    {367, 107, nullptr, nullptr, 0, false, &gcDoUISetSprite::GetNewFunc, "gcDoUISetSprite"},
    {445, 107, nullptr, nullptr, 0, false, &gcDoUISetState::GetNewFunc, "gcDoUISetState"},
    {253, 107, nullptr, nullptr, 0, false, &gcDoUISetText::GetNewFunc, "gcDoUISetText"},
    {506, 107, nullptr, nullptr, 0, false, &gcDoUISetTextColor::GetNewFunc, "gcDoUISetTextColor"},
    {138, 107, nullptr, nullptr, 0, false, &gcDoUIShowDialog::GetNewFunc, "gcDoUIShowDialog"},
    {466, 107, nullptr, nullptr, 0, false, &gcDoUIWidgetForEach::GetNewFunc, "gcDoUIWidgetForEach"},
    {648, 107, nullptr, nullptr, 0, false, &gcDoUserOp::GetNewFunc, "gcDoUserOp"},
    {169, 107, nullptr, nullptr, 0, false, &gcDoViewportSetConfig::GetNewFunc, "gcDoViewportSetConfig"},
    {465, 107, nullptr, nullptr, 0, false, &gcDoWhile::GetNewFunc, "gcDoWhile"},
    {627, 107, nullptr, nullptr, 0, false, &gcDoUISetResizableSprite::GetNewFunc, "gcDoUISetResizableSprite"},
    {628, 107, nullptr, nullptr, 0, false, &gcDoSetControllerCustomBasis::GetNewFunc, "gcDoSetControllerCustomBasis"},
    {550, 107, nullptr, nullptr, 0, false, &gcDoPortalActivate::GetNewFunc, "gcDoPortalActivate"},
    {678, 107, nullptr, nullptr, 0, false, &gcValWiiSnapshot::GetNewFunc, "gcValWiiSnapshot"},
    // under gcDoCameraMode (591)
    {593, 591, nullptr, nullptr, 0, false, &gcDoCameraFollowEntity::GetNewFunc, "gcDoCameraFollowEntity"},
    {594, 591, nullptr, nullptr, 0, false, &gcDoCameraLookFromEntityNode::GetNewFunc, "gcDoCameraLookFromEntityNode"},
    {592, 591, nullptr, nullptr, 0, false, &gcDoCameraLookFromPoint::GetNewFunc, "gcDoCameraLookFromPoint"},
    // under gcDoEntityFindAttachedBase (343)
    {345, 343, nullptr, nullptr, 0, false, &gcDoEntityFindAttached::GetNewFunc, "gcDoEntityFindAttached"},
    {346, 343, nullptr, nullptr, 0, false, &gcDoEntityForEachAttached::GetNewFunc, "gcDoEntityForEachAttached"},
    // under gcValue (108)
    {208, 108, nullptr, nullptr, 0, false, &gcValCaseRange::GetNewFunc, "gcValCaseRange"},
    {111, 108, nullptr, nullptr, 0, false, &gcValBinaryOp::GetNewFunc, "gcValBinaryOp"},
    {455, 108, nullptr, nullptr, 0, false, &gcValCameraIsValid::GetNewFunc, "gcValCameraIsValid"},
    {207, 108, nullptr, nullptr, 0, false, &gcValCameraValue::GetNewFunc, "gcValCameraValue"},
    {477, 108, nullptr, nullptr, 0, false, &gcValCinematicInfo::GetNewFunc, "gcValCinematicInfo"},
    {480, 108, nullptr, nullptr, 0, false, &gcValConsoleInfo::GetNewFunc, "gcValConsoleInfo"},
    {158, 108, nullptr, nullptr, 0, false, &gcValConstant::GetNewFunc, "gcValConstant"},
    {137, 108, nullptr, nullptr, 0, false, &gcValControllerState::GetNewFunc, "gcValControllerState"},
    {523, 108, nullptr, nullptr, 0, false, &gcValDriveStatus::GetNewFunc, "gcValDriveStatus"},
    {212, 108, nullptr, nullptr, 0, false, &gcValEntityConstant::GetNewFunc, "gcValEntityConstant"},
    {240, 108, nullptr, nullptr, 0, false, &gcValEntityDirection::GetNewFunc, "gcValEntityDirection"},
    {229, 108, nullptr, nullptr, 0, false, &gcValEntityDistance::GetNewFunc, "gcValEntityDistance"},
    {273, 108, nullptr, nullptr, 0, false, &gcValEntityHasAnimation::GetNewFunc, "gcValEntityHasAnimation"},
    {213, 108, nullptr, nullptr, 0, false, &gcValEntityHasConstants::GetNewFunc, "gcValEntityHasConstants"},
    {274, 108, nullptr, nullptr, 0, false, &gcValEntityHasTimeSince::GetNewFunc, "gcValEntityHasTimeSince"},
    {211, 108, nullptr, nullptr, 0, false, &gcValEntityHasVariables::GetNewFunc, "gcValEntityHasVariables"},
    {344, 108, nullptr, nullptr, 0, false, &gcValEntityIsActive::GetNewFunc, "gcValEntityIsActive"},
    {439, 108, nullptr, nullptr, 0, false, &gcValEntityIsAttacking::GetNewFunc, "gcValEntityIsAttacking"},
    {590, 108, nullptr, nullptr, 0, false, &gcValEntityIsInFluid::GetNewFunc, "gcValEntityIsInFluid"},
    {415, 108, nullptr, nullptr, 0, false, &gcValEntityIsLocallyControlled::GetNewFunc, "gcValEntityIsLocallyControlled"},
    {228, 108, nullptr, nullptr, 0, false, &gcValEntityIsValid::GetNewFunc, "gcValEntityIsValid"},
    {164, 108, nullptr, nullptr, 0, false, &gcValEntityPathDirection::GetNewFunc, "gcValEntityPathDirection"},
    {227, 108, nullptr, nullptr, 0, false, &gcValEntityPathDistance::GetNewFunc, "gcValEntityPathDistance"},
    {457, 108, nullptr, nullptr, 0, false, &gcValEntityPrimaryController::GetNewFunc, "gcValEntityPrimaryController"},
    {364, 108, nullptr, nullptr, 0, false, &gcValEntityScreenValue::GetNewFunc, "gcValEntityScreenValue"},
    {311, 108, nullptr, nullptr, 0, false, &gcValEntityVelocity::GetNewFunc, "gcValEntityVelocity"},
    {341, 108, nullptr, nullptr, 0, false, &gcValEnumerationEntry::GetNewFunc, "gcValEnumerationEntry"},
    {456, 108, nullptr, nullptr, 0, false, &gcValHasPartialController::GetNewFunc, "gcValHasPartialController"},
    {525, 108, nullptr, nullptr, 0, false, &gcValKeyboardState::GetNewFunc, "gcValKeyboardState"},
    {386, 108, nullptr, nullptr, 0, false, &gcValLobbyConnectionStatus::GetNewFunc, "gcValLobbyConnectionStatus"},
    {390, 108, nullptr, nullptr, 0, false, &gcValLobbyGameInfo::GetNewFunc, "gcValLobbyGameInfo"},
    {389, 108, nullptr, nullptr, 0, false, &gcValLobbyInfo::GetNewFunc, "gcValLobbyInfo"},
    {500, 108, nullptr, nullptr, 0, false, &gcValLobbyMailInfo::GetNewFunc, "gcValLobbyMailInfo"},
    {292, 108, nullptr, nullptr, 0, false, &gcValLobbyScoreboardInfo::GetNewFunc, "gcValLobbyScoreboardInfo"},
    {295, 108, nullptr, nullptr, 0, false, &gcValLobbyScoreboardRowInfo::GetNewFunc, "gcValLobbyScoreboardRowInfo"},
    {414, 108, nullptr, nullptr, 0, false, &gcValLobbySessionStatus::GetNewFunc, "gcValLobbySessionStatus"},
    {496, 108, nullptr, nullptr, 0, false, &gcValLobbyStatus::GetNewFunc, "gcValLobbyStatus"},
    {458, 108, nullptr, nullptr, 0, false, &gcValLobbyUserInfo::GetNewFunc, "gcValLobbyUserInfo"},
    {400, 108, nullptr, nullptr, 0, false, &gcValMapLoading::GetNewFunc, "gcValMapLoading"},
    {449, 108, nullptr, nullptr, 0, false, &gcValMemCardStatus::GetNewFunc, "gcValMemCardStatus"},
    {526, 108, nullptr, nullptr, 0, false, &gcValMouseState::GetNewFunc, "gcValMouseState"},
    {250, 108, nullptr, nullptr, 0, false, &gcValNavMeshDirection::GetNewFunc, "gcValNavMeshDirection"},
    {330, 108, nullptr, nullptr, 0, false, &gcValNetworkState::GetNewFunc, "gcValNetworkState"},
    {114, 108, nullptr, nullptr, 0, false, &gcValNumber::GetNewFunc, "gcValNumber"},
    {321, 108, nullptr, nullptr, 0, false, &gcValObjectCompare::GetNewFunc, "gcValObjectCompare"},
    {307, 108, nullptr, nullptr, 0, false, &gcValObjectHasCategory::GetNewFunc, "gcValObjectHasCategory"},
    {320, 108, nullptr, nullptr, 0, false, &gcValObjectHasRelation::GetNewFunc, "gcValObjectHasRelation"},
    {444, 108, nullptr, nullptr, 0, false, &gcValObjectIsValid::GetNewFunc, "gcValObjectIsValid"},
    {520, 108, nullptr, nullptr, 0, false, &gcValPointValue::GetNewFunc, "gcValPointValue"},
    {282, 108, nullptr, nullptr, 0, false, &gcValRandomNumber::GetNewFunc, "gcValRandomNumber"},
    {438, 108, nullptr, nullptr, 0, false, &gcValSaveGame::GetNewFunc, "gcValSaveGame"},
    {492, 108, nullptr, nullptr, 0, false, &gcValStringCompare::GetNewFunc, "gcValStringCompare"},
    {527, 108, nullptr, nullptr, 0, false, &gcValStringIndex::GetNewFunc, "gcValStringIndex"},
    {584, 108, nullptr, nullptr, 0, false, &gcValTableInfo::GetNewFunc, "gcValTableInfo"},
    {112, 108, nullptr, nullptr, 0, false, &gcValTrinaryOp::GetNewFunc, "gcValTrinaryOp"},
    {109, 108, nullptr, nullptr, 0, true, &gcLValue::GetNewFunc, "gcLValue"},
    {497, 108, nullptr, nullptr, 0, false, &gcValUIListInfo::GetNewFunc, "gcValUIListInfo"},
    {110, 108, nullptr, nullptr, 0, false, &gcValUnaryOp::GetNewFunc, "gcValUnaryOp"},
    {649, 108, nullptr, nullptr, 0, false, &gcValUserStatus::GetNewFunc, "gcValUserStatus"},
    {626, 108, nullptr, nullptr, 0, false, &gcValEntityCurrAnimOffset::GetNewFunc, "gcValEntityCurrAnimOffset"},
    {453, 108, nullptr, nullptr, 0, false, &gcValLobbyFriendInfo::GetNewFunc, "gcValLobbyFriendInfo"},
    // under gcEntityControllerTemplate (154)
    {184, 154, nullptr, nullptr, 0, true, nullptr, "gcCreatureControllerTemplate"},
    {241, 154, nullptr, nullptr, 0, false, &gcProjectileControllerTemplate::GetNewFunc, "gcProjectileControllerTemplate"},
    {322, 154, nullptr, nullptr, 0, false, &gcRigidBodyControllerTemplate::GetNewFunc, "gcRigidBodyControllerTemplate"},
    {243, 154, nullptr, nullptr, 0, false, &gcSimpleControllerTemplate::GetNewFunc, "gcSimpleControllerTemplate"},
    {258, 154, nullptr, nullptr, 0, false, &gcStationaryControllerTemplate::GetNewFunc,
     "gcStationaryControllerTemplate"},
    // under gcEntityController (153)
    {185, 153, nullptr, nullptr, 0, true, nullptr, "gcCreatureController"},
    {242, 153, nullptr, nullptr, 0, false, &gcProjectileController::GetNewFunc, "gcProjectileController"},
    {323, 153, nullptr, nullptr, 0, false, &gcRigidBodyController::GetNewFunc, "gcRigidBodyController"},
    {244, 153, nullptr, nullptr, 0, false, &gcSimpleController::GetNewFunc, "gcSimpleController"},
    {259, 153, nullptr, nullptr, 0, false, &gcStationaryController::GetNewFunc, "gcStationaryController"},
    // under gcEntityGeomConfig (160)
    {225, 160, nullptr, nullptr, 0, false, &gcDynamicModelConfig::GetNewFunc, "gcDynamicModelConfig"},
    {470, 160, nullptr, nullptr, 0, false, &gcGeomCurveConfig::GetNewFunc, "gcGeomCurveConfig"},
    {597, 160, nullptr, nullptr, 0, false, &gcGeomTrailConfig::GetNewFunc, "gcGeomTrailConfig"},
    {505, 160, nullptr, nullptr, 0, false, &gcParticleSystemConfig::GetNewFunc, "gcParticleSystemConfig"},
    {490, 160, nullptr, nullptr, 0, false, &gcShadowConfig::GetNewFunc, "gcShadowConfig"},
    // under gcSubGeomController (469)
    {226, 469, nullptr, nullptr, 0, false, &gcDynamicModelController::GetNewFunc, "gcDynamicModelController"},
    {471, 469, nullptr, nullptr, 0, false, &gcGeomCurveController::GetNewFunc, "gcGeomCurveController"},
    {596, 469, nullptr, nullptr, 0, false, &gcGeomTrailController::GetNewFunc, "gcGeomTrailController"},
    {504, 469, nullptr, nullptr, 0, false, &gcParticleSystemController::GetNewFunc, "gcParticleSystemController"},
    {491, 469, nullptr, nullptr, 0, false, &gcShadowController::GetNewFunc, "gcShadowController"},
    // under gcObjectRelationship (305)
    {306, 305, nullptr, nullptr, 0, false, &gcEntityRelationship::GetNewFunc, "gcEntityRelationship"},
    {518, 305, nullptr, nullptr, 0, false, &gcEntityTemplateRelationship::GetNewFunc, "gcEntityTemplateRelationship"},
    // under gcPartialEntityControllerTemplate (260)
    {269, 260, nullptr, nullptr, 0, false, &gcLookAtControllerTemplate::GetNewFunc, "gcLookAtControllerTemplate"},
    {262, 260, nullptr, nullptr, 0, false, &gcPartialBodyControllerTemplate::GetNewFunc, "gcPartialBodyControllerTemplate"},
    // under gcPartialEntityController (261)
    {270, 261, nullptr, nullptr, 0, false, &gcLookAtController::GetNewFunc, "gcLookAtController"},
    {263, 261, nullptr, nullptr, 0, false, &gcPartialBodyController::GetNewFunc, "gcPartialBodyController"},
    // under gcBipedControllerTemplate (186)
    {256, 186, nullptr, nullptr, 0, false, &gcNPCBipedControllerTemplate::GetNewFunc, "gcNPCBipedControllerTemplate"},
    {188, 186, nullptr, nullptr, 0, false, &gcPCBipedControllerTemplate::GetNewFunc, "gcPCBipedControllerTemplate"},
    // under gcBipedController (187)
    {257, 187, nullptr, nullptr, 0, false, &gcNPCBipedController::GetNewFunc, "gcNPCBipedController"},
    {189, 187, nullptr, nullptr, 0, false, &gcPCBipedController::GetNewFunc, "gcPCBipedController"},
    // under gcFlyingControllerTemplate (428)
    {430, 428, nullptr, nullptr, 0, false, &gcNPCFlyingControllerTemplate::GetNewFunc, "gcNPCFlyingControllerTemplate"},
    // under gcFlyingController (429)
    {431, 429, nullptr, nullptr, 0, false, &gcNPCFlyingController::GetNewFunc, "gcNPCFlyingController"},
    // under gcLValue (109)
    {216, 109, nullptr, nullptr, 0, false, &gcValBipedControllerVariable::GetNewFunc, "gcValBipedControllerVariable"},
    {202, 109, nullptr, nullptr, 0, false, &gcValCameraFollowEntity3rdVariable::GetNewFunc, "gcValCameraFollowEntity3rdVariable"},
    {595, 109, nullptr, nullptr, 0, false, &gcValCameraVariable::GetNewFunc, "gcValCameraVariable"},
    {203, 109, nullptr, nullptr, 0, false, &gcValEntityControllerVariable::GetNewFunc, "gcValEntityControllerVariable"},
    {271, 109, nullptr, nullptr, 0, false, &gcValLookAtControllerVariable::GetNewFunc, "gcValLookAtControllerVariable"},
    {519, 109, nullptr, nullptr, 0, false, &gcValEntityPartialControllerVariable::GetNewFunc, "gcValEntityPartialControllerVariable"},
    {482, 109, nullptr, nullptr, 0, false, &gcValEntitySoundFrequency::GetNewFunc, "gcValEntitySoundFrequency"},
    {272, 109, nullptr, nullptr, 0, false, &gcValEntityTimeSince::GetNewFunc, "gcValEntityTimeSince"},
    {210, 109, nullptr, nullptr, 0, false, &gcValEntityVariable::GetNewFunc, "gcValEntityVariable"},
    {159, 109, nullptr, nullptr, 0, false, &gcValEventVar::GetNewFunc, "gcValEventVar"},
    {358, 109, nullptr, nullptr, 0, false, &gcValExternalVariable::GetNewFunc, "gcValExternalVariable"},
    {432, 109, nullptr, nullptr, 0, false, &gcValFlyingControllerVariable::GetNewFunc, "gcValFlyingControllerVariable"},
    {436, 109, nullptr, nullptr, 0, false, &gcValGameSetting::GetNewFunc, "gcValGameSetting"},
    {510, 109, nullptr, nullptr, 0, false, &gcValHeadset::GetNewFunc, "gcValHeadset"},
    {484, 109, nullptr, nullptr, 0, false, &gcValLobbyOptions::GetNewFunc, "gcValLobbyOptions"},
    {417, 109, nullptr, nullptr, 0, false, &gcValRigidBodyControllerVariable::GetNewFunc, "gcValRigidBodyControllerVariable"},
    {279, 109, nullptr, nullptr, 0, false, &gcValStateTimer::GetNewFunc, "gcValStateTimer"},
    {232, 109, nullptr, nullptr, 0, false, &gcValStatsTracking::GetNewFunc, "gcValStatsTracking"},
    {536, 109, nullptr, nullptr, 0, false, &gcValTableEntry::GetNewFunc, "gcValTableEntry"},
    {144, 109, nullptr, nullptr, 0, false, &gcValUIChecked::GetNewFunc, "gcValUIChecked"},
    {147, 109, nullptr, nullptr, 0, false, &gcValUIEnabled::GetNewFunc, "gcValUIEnabled"},
    {198, 109, nullptr, nullptr, 0, false, &gcValUIMouseOver::GetNewFunc, "gcValUIMouseOver"},
    {149, 109, nullptr, nullptr, 0, false, &gcValUIOpacity::GetNewFunc, "gcValUIOpacity"},
    {145, 109, nullptr, nullptr, 0, false, &gcValUIPosition::GetNewFunc, "gcValUIPosition"},
    {146, 109, nullptr, nullptr, 0, false, &gcValUISize::GetNewFunc, "gcValUISize"},
    {150, 109, nullptr, nullptr, 0, false, &gcValUITexCoord::GetNewFunc, "gcValUITexCoord"},
    {151, 109, nullptr, nullptr, 0, false, &gcValUITextParam::GetNewFunc, "gcValUITextParam"},
    {152, 109, nullptr, nullptr, 0, false, &gcValUIVar::GetNewFunc, "gcValUIVar"},
    {148, 109, nullptr, nullptr, 0, false, &gcValUIVisible::GetNewFunc, "gcValUIVisible"},
    {199, 109, nullptr, nullptr, 0, false, &gcValUIGroupWrap::GetNewFunc, "gcValUIGroupWrap"},
    {219, 109, nullptr, nullptr, 0, false, &gcValUIScrollable::GetNewFunc, "gcValUIScrollable"},
    {157, 109, nullptr, nullptr, 0, false, &gcValVariable::GetNewFunc, "gcValVariable"},
};

// The first number in a row is not its position: the rows start 10, 11, 19, 25, and the numbers
// run from 5 to 35 with gaps such as 18 and 21, so a row has to be found by comparing that number,
// not by indexing with it. No number occurs twice, and a new row must keep it so. The last column
// is read from the message class's own kSender, so a change there reaches the table by itself.
// Change kNumMessageTypes together with the rows: one row too many does not compile, while one too
// few compiles and leaves an empty row at the end.
const gcGameMessageRow gcGameTypes::s_messageRows[gcGameTypes::kNumMessageTypes] = {
    {10, 0, "gcMsgRequestPlayerId", &gcMsgRequestPlayerId::New, gcMsgRequestPlayerId::kSender},
    {11, 0, "gcMsgAssignPlayerId", &gcMsgAssignPlayerId::New, gcMsgAssignPlayerId::kSender},
    {19, 0, "gcMsgConnected", &gcMsgConnected::New, gcMsgConnected::kSender},
    {25, 0, "gcMsgEntityMoveTo", &gcMsgEntityMoveTo::New, gcMsgEntityMoveTo::kSender},
    {24, 0, "gcMsgEntitySendMessage", &gcMsgEntitySendMessage::New, gcMsgEntitySendMessage::kSender},
    {6, 1, "gcMsgEntitySpawn", &gcMsgEntitySpawn::New, gcMsgEntitySpawn::kSender},
    {22, 0, "gcMsgEntityDestroy", &gcMsgEntityDestroy::New, gcMsgEntityDestroy::kSender},
    {17, 1, "gcMsgUpdateEntityState", &gcMsgUpdateEntityState::New, gcMsgUpdateEntityState::kSender},
    {23, 1, "gcMsgUpdateEntityStateSimulated", &gcMsgUpdateEntityStateSimulated::New, gcMsgUpdateEntityStateSimulated::kSender},
    {20, 0, "gcMsgAssignEntityControl", &gcMsgAssignEntityControl::New, gcMsgAssignEntityControl::kSender},
    {26, 0, "gcMsgAttachEntity", &gcMsgAttachEntity::New, gcMsgAttachEntity::kSender},
    {7, 1, "gcMsgAckEntityState", &gcMsgAckEntityState::New, gcMsgAckEntityState::kSender},
    {14, 0, "gcMsgUpdateGameState", &gcMsgUpdateGameState::New, gcMsgUpdateGameState::kSender},
    {12, 0, "gcMsgLoadMap", &gcMsgLoadMap::New, gcMsgLoadMap::kSender},
    {13, 0, "gcMsgLoadedState", &gcMsgLoadedState::New, gcMsgLoadedState::kSender},
    {31, 0, "gcMsgRequestLoadedState", &gcMsgRequestLoadedState::New, gcMsgRequestLoadedState::kSender},
    {27, 0, "gcMsgLoadRegions", &gcMsgLoadRegions::New, gcMsgLoadRegions::kSender},
    {15, 0, "gcMsgUpdateMapState", &gcMsgUpdateMapState::New, gcMsgUpdateMapState::kSender},
    {29, 0, "gcMsgPlayCinematic", &gcMsgPlayCinematic::New, gcMsgPlayCinematic::kSender},
    {30, 0, "gcMsgCinematicEnded", &gcMsgCinematicEnded::New, gcMsgCinematicEnded::kSender},
    {9, 0, "gcMsgUpdatePlayerState", &gcMsgUpdatePlayerState::New, gcMsgUpdatePlayerState::kSender},
    {8, 1, "gcMsgAckPlayerState", &gcMsgAckPlayerState::New, gcMsgAckPlayerState::kSender},
    {5, 0, "gcMsgPlayMovie", &gcMsgPlayMovie::New, gcMsgPlayMovie::kSender},
    {16, 0, "gcMsgUpdateRegionState", &gcMsgUpdateRegionState::New, gcMsgUpdateRegionState::kSender},
    {34, 0, "gcMsgSynchronize", &gcMsgSynchronize::New, gcMsgSynchronize::kSender},
    {35, 0, "gcMsgCheckSynchronization", &gcMsgCheckSynchronization::New, gcMsgCheckSynchronization::kSender},
};
// clang-format on

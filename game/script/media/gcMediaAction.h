#pragma once
// What the cinematic and movie statements share: the initiator they play for, the cinematics their
// handles name, the streamed-cinematic configuration entry they pick, and stopping a cinematic's runs.

#include "core/objects/cHandle.h"

class cBase;
class gcCinematic;
class gcDesiredObject;
class gcDesiredValue;
class gcStreamedCinematicConfig;

namespace gcMediaAction {

// The handle of the object the selector gives when that object is a cObject; the null handle for none.
cHandle GetInitiator(const gcDesiredObject* selector);
// The cinematic the handle names; null when it does not resolve to one.
gcCinematic* GetCinematic(const cHandle& handle);
// The cinematic embedded in the external cinematic the handle names; null when it does not resolve to one.
gcCinematic* GetExternalCinematic(const cHandle& handle);
// Entry trunc(entry) of group trunc(group) of the streamed-cinematic configuration of the first region or
// map that owns action, else of the current map; null when there is none. group is evaluated first.
gcStreamedCinematicConfig* GetConfigEntry(const cBase* action, const gcDesiredValue& group,
                                          const gcDesiredValue& entry);
// Stops every active run of cinematic that plays for initiator, one after another; with a null
// initiator, or one whose object is gone, every run of the cinematic.
void StopCinematic(const gcCinematic* cinematic, const cHandle& initiator);

} // namespace gcMediaAction

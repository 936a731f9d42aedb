#pragma once
// The statement that plays or stops an in-engine cinematic for an initiator and queues streamed
// cinematics on the current map.

#include "core/containers/cBaseArray.h"
#include "core/objects/cBasePtr.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcCinematic;
class gcStreamedCinematic;

class gcDoPlayCinematic : public gcRecordFrame<gcDoPlayCinematic, gcAction>
{
    SNOW_TYPE(gcDoPlayCinematic)
public:
    static constexpr unsigned int kVersion = 5;
    static constexpr unsigned int kLowestVersion = 2;

    // Stored in script data; other codes do nothing.
    enum eOperation : int
    {
        kPlay = 0,
        kQueueStreamed = 1,
        kStopStreamed = 2,
        kPlayExternal = 3,
        kQueueConfigEntry = 4,
        kStop = 5,
        kStopExternal = 6,
    };

    // Operation 0, null handles, zero GUID, no initiator, a parameter list of one empty entry.
    explicit gcDoPlayCinematic(cBase* owner);
    gcDoPlayCinematic(const gcDoPlayCinematic&) = delete;
    // Every field; the initiator, the whole parameter list and the values deep.
    gcDoPlayCinematic& operator=(const gcDoPlayCinematic&) = default;

    // The record frame: operation, cinematic, external cinematic (from version 3), streamed GUID,
    // initiator, parameter list, configuration group (from version 5) and entry (from version 4).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the handles, the initiator, the parameters and the two values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 0.0 always; nothing unless the network-role test passes (a full-screen streamed
    // cinematic in progress lets a client through).
    float Evaluate() const override;

    int m_nOperation = kPlay;
    cHandle m_cinematic;
    cHandle m_externalCinematic;
    cGUIDT<gcStreamedCinematic> m_streamedCinematic;
    cBasePtrT<gcDesiredObject> m_pInitiator;
    // Only the first entry is the parameter; the rest is kept for copies.
    cBaseArrayT<gcValue*> m_params;
    gcDesiredValue m_configGroup;
    gcDesiredValue m_configEntry;

private:
    // Plays cinematic for the initiator with the first parameter; nothing for a null cinematic.
    void Play(gcCinematic* cinematic) const;
};

#include "game/cinematic/gcCinematicInstance.h"

#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "platform/os/StandInRecord.h"

#include "platform/os/StandInRecord.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcCinematicInstance, cBase, 361)

gcCinematicInstance* gcCinematicInstance::s_pFirstActive = nullptr;
gcCinematicInstance::StreamedEventHook gcCinematicInstance::s_pStreamedEventHook = nullptr;

gcCinematicInstance::gcCinematicInstance(cBase* cinematic)
    : cBase(cinematic), m_pCinematic(dcast<gcCinematic*>(cinematic))
{
}

gcCinematicInstance::~gcCinematicInstance()
{
    LeaveRing();
    ReleaseStreamedCinematic();
}

void gcCinematicInstance::Reset(cMemPool*, bool)
{
    LeaveRing();
    m_initiator = cHandle();
    m_fParam = 0.0f;
    m_elapsedTicks = cTimeValue();
    m_nextCinematic = cHandle();
    m_nextInitiator = cHandle();
    m_fNextParam = 0.0f;
}

void gcCinematicInstance::AssignCopy(const cBase* source)
{
    const gcCinematicInstance& other = *static_cast<const gcCinematicInstance*>(source);
    m_nextCinematic = other.m_nextCinematic;
    m_nextInitiator = other.m_nextInitiator;
    m_fNextParam = other.m_fNextParam;
}

gcStreamedCinematic* gcCinematicInstance::GetStreamedCinematic() const
{
    return m_pCinematic != nullptr ? dcast<gcStreamedCinematic*>(m_pCinematic->GetOwner()) : nullptr;
}

bool gcCinematicInstance::Play(const cHandle& initiator, float param, bool fireStarted)
{
    if (m_pCinematic == nullptr) {
        return false;
    }
    m_initiator = initiator;
    m_fParam = param;
    m_elapsedTicks = cTimeValue();
    JoinRing();
    if (gcStreamedCinematic* streamed = GetStreamedCinematic()) {
        streamed->SetInstance(this);
    }
    if (fireStarted) {
        OnCinematicEvent(kEventStarted);
    }
    return true;
}

void gcCinematicInstance::Stop(bool fireEnded)
{
    LeaveRing();
    if (fireEnded) {
        OnCinematicEvent(kEventEnded);
    }
    gcCinematic* next = dcast<gcCinematic*>(static_cast<cBase*>(m_nextCinematic.Get()));
    if (next == nullptr) {
        delete this;
        return;
    }
    ReleaseStreamedCinematic();
    const cHandle initiator = m_nextInitiator;
    const float param = m_fNextParam;
    m_nextCinematic = cHandle();
    m_nextInitiator = cHandle();
    m_fNextParam = 0.0f;
    m_pCinematic = next;
    if (!Play(initiator, param, true)) {
        delete this;
    }
}

bool gcCinematicInstance::Update(cTimeValue time)
{
    platform::RecordCall("gcCinematicInstance::Update");
    m_elapsedTicks += time;
    return IsActive();
}

void gcCinematicInstance::OnCinematicEvent(gcCinematicEventType type)
{
    if (GetStreamedCinematic() != nullptr && s_pStreamedEventHook != nullptr) {
        s_pStreamedEventHook(this, type);
    }
}

void gcCinematicInstance::JoinRing()
{
    if (m_pNextActive != nullptr) {
        return;
    }
    if (s_pFirstActive == nullptr) {
        m_pNextActive = m_pPrevActive = this;
        s_pFirstActive = this;
        return;
    }
    m_pNextActive = s_pFirstActive;
    m_pPrevActive = s_pFirstActive->m_pPrevActive;
    m_pPrevActive->m_pNextActive = this;
    s_pFirstActive->m_pPrevActive = this;
}

void gcCinematicInstance::LeaveRing()
{
    if (m_pNextActive == nullptr) {
        return;
    }
    if (m_pNextActive == this) {
        s_pFirstActive = nullptr;
    } else {
        m_pPrevActive->m_pNextActive = m_pNextActive;
        m_pNextActive->m_pPrevActive = m_pPrevActive;
        if (s_pFirstActive == this) {
            s_pFirstActive = m_pNextActive;
        }
    }
    m_pNextActive = m_pPrevActive = nullptr;
}

void gcCinematicInstance::ReleaseStreamedCinematic()
{
    gcStreamedCinematic* streamed = GetStreamedCinematic();
    if (streamed != nullptr && streamed->GetInstance() == this) {
        streamed->SetInstance(nullptr);
        streamed->NeedsDelete();
    }
}

void gcCinematicInstance::MemCardReplicate(gcReplicationVisitor&)
{
    platform::RecordCall("gcCinematicInstance::MemCardReplicate");
}

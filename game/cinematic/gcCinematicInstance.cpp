#include "game/cinematic/gcCinematicInstance.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/input/eInput.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcVoiceOver.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"

#include <algorithm>

GC_DEFINE_GAME_TYPE(gcCinematicInstance, 361)

gcCinematicInstance* gcCinematicInstance::s_pFirstActive = nullptr;
int gcCinematicInstance::s_nUpdateDepth = 0;
unsigned int gcCinematicInstance::s_nWalkMark = 0;
unsigned int gcCinematicInstance::s_nStopMark = 0;
gcCinematicInstance* gcCinematicInstance::s_pWalkNext = nullptr;
gcCinematicInstance* gcCinematicInstance::s_pFirstPending = nullptr;

namespace {

// Half a second before its end a run tells the scripts it is ending.
constexpr int kEndingLeadTicks = cTimeValue::TICKS_PER_SECOND / 2;

// The interface of the viewport whose camera is camera: each camera holds its viewport's manager.
gcUI* ViewportUI(const gcCamera* camera)
{
    // The selector hands out the viewports' cameras read-only; their managers are the viewports' own.
    return &const_cast<gcCamera*>(camera)->GetUI();
}

} // namespace

gcCinematicInstance::gcCinematicInstance(cBase* cinematic) : cBase(cinematic)
{
    if (gcStreamedCinematic* streamed = GetStreamedCinematic()) {
        streamed->SetInstance(this);
    }
}

gcCinematicInstance::~gcCinematicInstance()
{
    // The line's end and the dialogs' closing run scripts while the instance is still listed: a Stop
    // from them must not delete it a second time.
    m_bStopping = true;
    StopVoiceOver();
    CloseVoiceOverDialog();
    LeaveRings();
    ReleaseStreamedCinematic();
    if (m_bDeletePending) {
        // Deleted by someone else before the queue came to it.
        for (gcCinematicInstance** link = &s_pFirstPending; *link != nullptr; link = &(*link)->m_pNextPending) {
            if (*link == this) {
                *link = m_pNextPending;
                break;
            }
        }
    }
}

bool gcCinematicInstance::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    return true;
}

void gcCinematicInstance::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcCinematicInstance*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_initiator = other->m_initiator;
    m_fParam = other->m_fParam;
    m_playTime = other->m_playTime;
    m_lineEndTime = other->m_lineEndTime;
    m_nNextEvent = other->m_nNextEvent;
    m_pSubtitleUI = other->m_pSubtitleUI;
    m_speaker = other->m_speaker;
    m_bLinePlaying = other->m_bLinePlaying;
    m_nLineChannel = other->m_nLineChannel;
    m_nLineSoundSlot = other->m_nLineSoundSlot;
    m_textControl = other->m_textControl;
    m_secondTextControl = other->m_secondTextControl;
    m_bStopping = other->m_bStopping;
    m_bChainedStart = other->m_bChainedStart;
    m_chainedCinematic = other->m_chainedCinematic;
    m_chainedInitiator = other->m_chainedInitiator;
    m_fChainedParam = other->m_fChainedParam;
}

gcCinematic* gcCinematicInstance::GetCinematic() const
{
    return dcast<gcCinematic*>(GetOwner());
}

gcStreamedCinematic* gcCinematicInstance::GetStreamedCinematic() const
{
    const gcCinematic* cinematic = GetCinematic();
    return cinematic != nullptr ? dcast<gcStreamedCinematic*>(cinematic->GetOwner()) : nullptr;
}

cMemPool* gcCinematicInstance::GetPool()
{
    return gcGame::s_pGame != nullptr ? gcGame::s_pGame->m_pDynamicInstancesPool : nullptr;
}

// ---- Starting and stopping ----

bool gcCinematicInstance::Play(const cHandle& initiator, float param, bool notify)
{
    // A run restarted while it plays (a restored package run) is linked once, as the newest.
    LeaveRings();
    JoinRings();
    m_initiator = initiator;
    m_fParam = param;
    m_playTime = 0;
    m_lineEndTime = 0;
    m_nNextEvent = 0;
    m_chainedCinematic = cHandle();
    m_chainedInitiator = cHandle();
    ++m_nRun;

    const gcCinematic* cinematic = GetCinematic();
    m_pSubtitleUI = &gcUI::s_fullscreenUI;
    if (cinematic != nullptr && !cinematic->IsFullScreen() && !gcViewport::s_bFullscreen) {
        if (const gcEntity* entity = dcast<const gcEntity*>(static_cast<const cBase*>(initiator.Get()))) {
            if (const gcCamera* camera = gcDesiredCamera::GetFromEntity(entity, false)) {
                m_pSubtitleUI = ViewportUI(camera);
            }
        }
    }

    if (cinematic == nullptr || cinematic->GetNumEvents() == 0) {
        return Stop(notify);
    }
    if (!notify) {
        return true;
    }
    // The started statements may stop this run: the instance is then deleted only once they are done,
    // so that what is told here is whether it still lives.
    bool gone = false;
    {
        const gcDeferDelete defer;
        OnCinematicEvent(kEventStarted);
        gone = m_bDeletePending;
    }
    return !gone;
}

bool gcCinematicInstance::Stop(bool notify)
{
    if (m_bStopping) {
        return false;
    }
    // The ended statements may free the cinematic (a restore that unloads its region): the run stays on
    // the cinematic's ring meanwhile, so that the cinematic discards it, and lives until this returns.
    const gcDeferDelete defer;
    m_bStopping = true;
    LeaveActiveRing();
    StopVoiceOver();
    CloseVoiceOverDialog();
    m_lineEndTime = 0;
    if (notify) {
        OnCinematicEvent(kEventEnded);
        if (m_bDeletePending) {
            return false;
        }
    }
    LeaveCinematicRing();
    if (gcCinematic* chained = dcast<gcCinematic*>(m_chainedCinematic.Get())) {
        ReleaseStreamedCinematic();
        SetOwner(chained);
        const cHandle initiator = m_chainedInitiator;
        // Cleared before the successor starts: a successor without events must be able to stop
        // (and delete) the instance, which would otherwise stay out of both rings for good.
        m_bStopping = false;
        return Play(initiator, m_fChainedParam, true);
    }
    Release();
    return false;
}

void gcCinematicInstance::Release()
{
    if (s_nUpdateDepth == 0) {
        delete this;
        return;
    }
    if (!m_bDeletePending) {
        m_bDeletePending = true;
        m_pNextPending = s_pFirstPending;
        s_pFirstPending = this;
    }
}

void gcCinematicInstance::DeletePending()
{
    while (gcCinematicInstance* instance = s_pFirstPending) {
        s_pFirstPending = instance->m_pNextPending;
        instance->m_bDeletePending = false;
        delete instance;
    }
}

void gcCinematicInstance::ForgetCinematic(const gcCinematic* cinematic)
{
    for (gcCinematicInstance* instance = s_pFirstPending; instance != nullptr; instance = instance->m_pNextPending) {
        if (instance->GetOwner() == cinematic) {
            instance->SetOwner(nullptr);
        }
    }
}

void gcCinematicInstance::Discard()
{
    if (s_nUpdateDepth == 0) {
        delete this;
        return;
    }
    m_bStopping = true;
    StopVoiceOver();
    CloseVoiceOverDialog();
    LeaveRings();
    ReleaseStreamedCinematic();
    SetOwner(nullptr);
    m_chainedCinematic = cHandle();
    Release();
}

void gcCinematicInstance::ReleaseStreamedCinematic()
{
    gcStreamedCinematic* streamed = GetStreamedCinematic();
    if (streamed != nullptr && streamed->GetInstance() == this) {
        streamed->SetInstance(nullptr);
        streamed->NeedsDelete();
    }
}

// ---- The update ----

bool gcCinematicInstance::Update(cTimeValue dt)
{
    if (dt == 0) {
        return true;
    }
    ++s_nUpdateDepth;
    const unsigned int run = m_nRun;
    // Statements fired below may stop this run (it is then pending deletion, or plays its
    // successor as a new run): nothing more is done for the old run.
    const auto interrupted = [this, run] { return m_bDeletePending || m_nRun != run; };
    const gcCinematic* cinematic = GetCinematic();
    const int n = cinematic != nullptr ? cinematic->GetNumEvents() : 0;

    // Before time advances, so that a final line keeps the run alive until its end.
    if (m_nNextEvent >= n && m_playTime >= m_lineEndTime) {
        Stop(true);
    } else {
        const long long step = dt;
        const long long lineEnd = m_lineEndTime;
        const long long before = m_playTime;
        if (lineEnd >= before && lineEnd < before + step) {
            ClearLineTexts();
            if (m_bLinePlaying) {
                EndLineSound();
            }
        }
        if (!interrupted()) {
            m_playTime += dt;
            while (m_nNextEvent >= 0 && m_nNextEvent < n && cinematic->GetEventTime(m_nNextEvent) <= m_playTime) {
                const int index = m_nNextEvent;
                PlayVoiceOver(index);
                if (interrupted()) {
                    break;
                }
                if (const gcCinematicEvent* event = cinematic->GetEvent(index)) {
                    Fire(&event->m_event, m_initiator.Get(), m_fParam);
                    if (interrupted()) {
                        break;
                    }
                }
                m_nNextEvent = index + 1;
            }
        }
        if (!interrupted() && n >= 1) {
            const long long end = std::max<long long>(cinematic->GetEventTime(n - 1), m_lineEndTime);
            const long long mark = end - kEndingLeadTicks;
            const long long now = m_playTime;
            if (mark > now - step && mark <= now) {
                OnCinematicEvent(kEventEnding);
            }
        }
    }

    const bool gone = m_bDeletePending;
    if (--s_nUpdateDepth == 0) {
        DeletePending();
    }
    return !gone;
}

unsigned int gcCinematicInstance::NextWalkMark()
{
    // 0 is what a new instance holds: no pass uses it.
    if (++s_nWalkMark == 0) {
        s_nWalkMark = 1;
    }
    return s_nWalkMark;
}

void gcCinematicInstance::UpdateAll(cTimeValue dt)
{
    const unsigned int mark = NextWalkMark();
    gcCinematicInstance* instance = s_pFirstActive;
    // The cursor moves on when its instance leaves the ring, so a link is never followed into an
    // instance that went away; a marked instance means the pass has come round.
    while (instance != nullptr && instance->m_nWalkMark != mark) {
        instance->m_nWalkMark = mark;
        s_pWalkNext = instance->m_pNextActive;
        instance->Update(dt);
        instance = s_pWalkNext;
    }
    s_pWalkNext = nullptr;
}

void gcCinematicInstance::StopRuns(const gcCinematic* cinematic, const cHandle& initiator, bool anyInitiator)
{
    // A mark of its own, not the update's: a stop may come from statements that an update pass runs.
    if (++s_nStopMark == 0) {
        s_nStopMark = 1;
    }
    const unsigned int mark = s_nStopMark;
    gcCinematicInstance* const first = s_pFirstActive;
    for (gcCinematicInstance* instance = first; instance != nullptr;) {
        if (instance->GetCinematic() == cinematic && (anyInitiator || instance->m_initiator == initiator)) {
            instance->m_nStopMark = mark;
        }
        instance = instance->m_pNextActive;
        if (instance == first) {
            break;
        }
    }
    // A stop runs statements that may stop, start or delete other runs: every search starts at the head.
    for (;;) {
        gcCinematicInstance* marked = nullptr;
        gcCinematicInstance* const head = s_pFirstActive;
        for (gcCinematicInstance* instance = head; instance != nullptr;) {
            if (instance->m_nStopMark == mark) {
                marked = instance;
                break;
            }
            instance = instance->m_pNextActive;
            if (instance == head) {
                break;
            }
        }
        if (marked == nullptr) {
            return;
        }
        marked->m_nStopMark = 0;
        // A replay of the cinematic queued behind the run ends with it, as a stop found it next.
        if (static_cast<const cBase*>(marked->m_chainedCinematic.Get()) == cinematic) {
            marked->m_chainedCinematic = cHandle();
        }
        marked->Stop(true);
    }
}

// ---- Notifications ----

void gcCinematicInstance::Fire(const gcEvent* event, cBase* object, float value)
{
    gcEventParams params;
    params.pObject[0] = object;
    Fire(event, params, value);
}

void gcCinematicInstance::Fire(const gcEvent* event, gcEventParams& params, float value)
{
    if (event == nullptr) {
        return;
    }
    params.bHandled = true;
    gcEventStackData data;
    data.fArg[0] = value;
    event->Run(params, data);
}

const gcEvent* gcCinematicInstance::GameEvent(int which)
{
    return gcGame::s_pGame != nullptr ? &gcGame::s_pGame->GetEvent(static_cast<gcGame::eEvent>(which)) : nullptr;
}

void gcCinematicInstance::OnCinematicEvent(gcCinematicEventType type)
{
    cBase* initiator = m_initiator.Get();
    if (GetStreamedCinematic() == nullptr) {
        const bool chained = dcast<gcCinematic*>(m_chainedCinematic.Get()) != nullptr;
        if (type == kEventStarted) {
            Fire(GameEvent(gcGame::kEventCinematicStarted), initiator, m_fParam);
        } else if (type == kEventEnding && !chained) {
            Fire(GameEvent(gcGame::kEventCinematicEnding), initiator, m_fParam);
        } else if (type == kEventEnded && !chained) {
            Fire(GameEvent(gcGame::kEventCinematicEnded), initiator, m_fParam);
            // Read again: the game's statements may have freed the cinematic, which then discarded the run.
            const gcCinematic* still = GetCinematic();
            Fire(still != nullptr ? &still->m_onEnded : nullptr, m_initiator.Get(), m_fParam);
        }
        return;
    }

    gcMap* map = gcMap::Get();
    gcStreamedCinematicQueue* queue = map != nullptr ? &map->GetStreamedCinematics() : nullptr;
    const bool chained = queue != nullptr && queue->IsChained();
    switch (type) {
    case kEventStarted:
        if (chained) {
            m_bChainedStart = true;
            Fire(GameEvent(gcGame::kEventStreamedCinematicChained), initiator, m_fParam);
            break;
        }
        if (queue != nullptr && queue->OnInstanceStarted()) {
            // The local player (slot 0) stays; the others sit the cinematic out.
            for (int slot = 1; slot < gcPlayer::kMaxPlayers && gcPlayer::s_players != nullptr; ++slot) {
                if (gcEntity* entity = gcPlayer::s_players[slot].GetEntity().Get()) {
                    entity->Activate(false);
                }
            }
        }
        Fire(GameEvent(gcGame::kEventStreamedCinematicStarted), initiator, m_fParam);
        break;
    case kEventEnding:
        if (!chained) {
            Fire(GameEvent(gcGame::kEventStreamedCinematicEnding), initiator, m_fParam);
        }
        break;
    case kEventEnded: {
        if (chained) {
            break;
        }
        const bool fullScreen = queue != nullptr && queue->IsFullScreen();
        Fire(GameEvent(gcGame::kEventStreamedCinematicEnded), initiator, m_fParam);
        const gcCinematic* still = GetCinematic();
        Fire(still != nullptr ? &still->m_onEnded : nullptr, m_initiator.Get(), m_fParam);
        if (queue != nullptr) {
            queue->EndSequence(fullScreen);
        } else {
            eInput::ResetIdleTime();
        }
        break;
    }
    }
}

// ---- Rings ----

template <gcCinematicInstance::Link Prev, gcCinematicInstance::Link Next>
void gcCinematicInstance::LinkInto(gcCinematicInstance*& head)
{
    if (this->*Next != nullptr) {
        return;
    }
    if (head == nullptr) {
        this->*Prev = this;
        this->*Next = this;
        head = this;
        return;
    }
    // Before the head: walking forward from the head visits the oldest first.
    gcCinematicInstance* last = head->*Prev;
    this->*Prev = last;
    this->*Next = head;
    last->*Next = this;
    head->*Prev = this;
}

template <gcCinematicInstance::Link Prev, gcCinematicInstance::Link Next>
void gcCinematicInstance::UnlinkFrom(gcCinematicInstance*& head)
{
    if (this->*Prev == nullptr || this->*Next == nullptr) {
        return;
    }
    if (head == this) {
        head = this->*Next;
    }
    (this->*Prev)->*Next = this->*Next;
    (this->*Next)->*Prev = this->*Prev;
    this->*Prev = nullptr;
    this->*Next = nullptr;
    if (head == this) {
        head = nullptr;
    }
}

void gcCinematicInstance::JoinRings()
{
    if (gcCinematic* cinematic = GetCinematic()) {
        LinkInto<&gcCinematicInstance::m_pPrevInCinematic, &gcCinematicInstance::m_pNextInCinematic>(
            cinematic->m_pFirstInstance);
    }
    LinkInto<&gcCinematicInstance::m_pPrevActive, &gcCinematicInstance::m_pNextActive>(s_pFirstActive);
}

void gcCinematicInstance::LeaveRings()
{
    LeaveCinematicRing();
    LeaveActiveRing();
}

void gcCinematicInstance::LeaveCinematicRing()
{
    if (gcCinematic* cinematic = GetCinematic()) {
        UnlinkFrom<&gcCinematicInstance::m_pPrevInCinematic, &gcCinematicInstance::m_pNextInCinematic>(
            cinematic->m_pFirstInstance);
    }
}

void gcCinematicInstance::LeaveActiveRing()
{
    if (s_pWalkNext == this) {
        s_pWalkNext = m_pNextActive != this ? m_pNextActive : nullptr;
    }
    UnlinkFrom<&gcCinematicInstance::m_pPrevActive, &gcCinematicInstance::m_pNextActive>(s_pFirstActive);
}

// ---- The save record ----

void gcCinematicInstance::MemCardReplicate(gcReplicationVisitor& visitor)
{
    if (visitor.IsWriting()) {
        cOutStream& out = *visitor.m_pOutStream;
        gcCinematicInstance* const first = s_pFirstActive;
        gcCinematicInstance* instance = first;
        while (instance != nullptr) {
            // A streamed cinematic saves its own run.
            if (instance->GetStreamedCinematic() == nullptr) {
                out.Write(1u, 1, false);
                cHandle(instance->GetCinematic()).Write(out);
                instance->m_initiator.Write(out);
                out.Write(instance->m_fParam, true);
                instance->m_playTime.Write(out);
                instance->m_lineEndTime.Write(out);
                out.Write(instance->m_nNextEvent, 32, true);
                instance->m_chainedCinematic.Write(out);
                instance->m_chainedInitiator.Write(out);
                out.Write(instance->m_fChainedParam, true);
            }
            instance = instance->m_pNextActive;
            if (instance == first) {
                break;
            }
        }
        out.Write(0u, 1, false);
        return;
    }
    if (!visitor.IsReading()) {
        return;
    }

    // The runs playing now give way to the saved ones: each is stopped once and is deleted or goes on
    // with its chained cinematic, which keeps playing. A stop may end other runs too (the statements
    // of a line's end), so every search starts at the head and passes the runs already stopped.
    const unsigned int mark = NextWalkMark();
    for (;;) {
        gcCinematicInstance* playing = nullptr;
        gcCinematicInstance* const first = s_pFirstActive;
        for (gcCinematicInstance* instance = first; instance != nullptr;) {
            if (instance->GetStreamedCinematic() == nullptr && instance->m_nWalkMark != mark) {
                playing = instance;
                break;
            }
            instance = instance->m_pNextActive;
            if (instance == first) {
                break;
            }
        }
        if (playing == nullptr) {
            break;
        }
        playing->m_nWalkMark = mark;
        playing->Stop(false);
    }

    cInStream& in = *visitor.m_pInStream;
    for (;;) {
        unsigned int marker = 0;
        in.Read(marker, 1, false);
        if (in.IsOverrun() || marker != 1) {
            break;
        }
        cHandle cinematicHandle;
        cinematicHandle.Read(in);
        gcCinematicInstance* instance = nullptr;
        if (gcCinematic* cinematic = dcast<gcCinematic*>(cinematicHandle.Get())) {
            cMemPool* pool = GetPool();
            instance = pool != nullptr ? static_cast<gcCinematicInstance*>(New(pool, cinematic)) : nullptr;
            if (instance != nullptr) {
                instance->Reset(pool, true);
                if (!instance->Play(cHandle(), 0.0f, false)) {
                    instance = nullptr;
                }
            }
        }
        // The fields are read in every case, so the stream stays in step.
        cHandle initiator;
        initiator.Read(in);
        float param = 0.0f;
        in.Read(param, true);
        cTimeValue playTime;
        playTime.Read(in);
        cTimeValue lineEndTime;
        lineEndTime.Read(in);
        int nextEvent = 0;
        in.Read(nextEvent, 32, true);
        cHandle chainedCinematic;
        chainedCinematic.Read(in);
        cHandle chainedInitiator;
        chainedInitiator.Read(in);
        float chainedParam = 0.0f;
        in.Read(chainedParam, true);
        if (instance == nullptr) {
            continue;
        }
        instance->m_initiator = initiator;
        instance->m_fParam = param;
        instance->m_playTime = playTime;
        instance->m_lineEndTime = lineEndTime;
        // Damage cannot put the run before its first event.
        const int next = std::max(nextEvent, 0);
        instance->m_nNextEvent = next;
        instance->m_chainedCinematic = chainedCinematic;
        instance->m_chainedInitiator = chainedInitiator;
        instance->m_fChainedParam = chainedParam;
        const int line = next > 0 ? next - 1 : 0;
        instance->PlayVoiceOver(line);
        // Only a line that still sounded when the capture was taken.
        if (playTime < lineEndTime) {
            instance->TakeRestoredLine(line);
        }
    }
}

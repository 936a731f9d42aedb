#include "game/core/gcBackgroundLoader.h"

#include "game/core/gcRegionBase.h"

std::atomic<gcBackgroundLoader*> gcBackgroundLoader::s_pInstance{nullptr};
std::atomic<bool> gcBackgroundLoader::s_bSynchronous{false};

namespace {
constexpr unsigned int kLoaderStackSize = 0x10000;
} // namespace

gcBackgroundLoader& gcBackgroundLoader::Get()
{
    static gcBackgroundLoader s_loader;
    return s_loader;
}

gcBackgroundLoader::gcBackgroundLoader() : cThread(kPriorityMedium, kLoaderStackSize)
{
    s_pInstance.store(this, std::memory_order_release);
}

gcBackgroundLoader::~gcBackgroundLoader()
{
    s_pInstance.store(nullptr, std::memory_order_release);
    WaitUntilParked();
}

void gcBackgroundLoader::PreLoad()
{
    m_streamedCinematicJob = cGUID();
    m_pStreamedCinematicResult = nullptr;
    m_nFrameCounter = 0;
    m_bNoResult = 0;
    m_bRegionWait = 0;
    m_bGameLoad = 0;
}

void gcBackgroundLoader::Start()
{
    if (IsSynchronous()) {
        Run();
        OnCompleted();
        return;
    }
    cThread::Start();
}

void gcBackgroundLoader::Run()
{
    m_bNoResult = 0;
    const cGUIDT<gcStreamedCinematic> guid(m_streamedCinematicJob);
    if (guid.IsNull()) {
        m_bNoResult = 1;
        return;
    }
    m_streamedCinematicJob = cGUID();
    gcRegionBase* owner = gcRegionBase::FindStreamedCinematicOwner(guid);
    m_pStreamedCinematicResult = owner != nullptr ? owner->LoadStreamedCinematic(guid) : nullptr;
    if (m_pStreamedCinematicResult == nullptr) {
        m_bNoResult = 1;
    }
}

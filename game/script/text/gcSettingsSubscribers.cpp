#include "game/script/text/gcSettingsSubscribers.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcGameTypes.h"

#include <cstdint>

GC_DEFINE_GAME_TYPE(gcProfileSubscriber, 495)
GC_DEFINE_GAME_TYPE(gcSaveGameSubscriber, 437)

namespace {

using Kind = gcGameSettings::gcSubscription;

bool ReadSubscriber(cListSubscriber* self, cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<cListSubscriber>(self, pool, 1);
}

// Leaves the ring of the running game's settings when it is a member there.
void Leave(Kind kind, cListSubscriber* self)
{
    if (self->GetNext() == nullptr) {
        return;
    }
    if (gcGameSettings* settings = gcGameSettings::Get()) {
        settings->Unsubscribe(kind, self);
    }
}

int IndexOfItem(void* item)
{
    return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item)) - 1u);
}

void* ItemAt(int index, int length)
{
    if (index < 0 || index >= length) {
        return nullptr;
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index) + 1);
}

} // namespace

// ---- Profile saves ----

gcProfileSubscriber::~gcProfileSubscriber()
{
    Leave(gcGameSettings::kSubscriptionProfiles, this);
}

bool gcProfileSubscriber::Read(cFile& file, cMemPool* pool)
{
    return ReadSubscriber(this, file, pool);
}

void gcProfileSubscriber::AssignCopy(const cBase* source)
{
    if (const gcProfileSubscriber* other = cCopySource(this, source)) {
        CopyFields(*other);
    }
}

void gcProfileSubscriber::Attach()
{
    // A second Attach would link it twice and count every entry again.
    if (GetNext() != nullptr) {
        Detach();
    }
    cListSubscriber::Attach();
    if (gcGameSettings* settings = gcGameSettings::Get()) {
        settings->Subscribe(gcGameSettings::kSubscriptionProfiles, this);
    }
}

void gcProfileSubscriber::Detach()
{
    Leave(gcGameSettings::kSubscriptionProfiles, this);
    cListSubscriber::Detach();
}

int gcProfileSubscriber::GetIndex(void* item) const
{
    return IndexOfItem(item);
}

void* gcProfileSubscriber::GetItem(int index) const
{
    return ItemAt(index, gcGameSettings::kNumProfileHeaders);
}

// ---- Save-game slots ----

gcSaveGameSubscriber::~gcSaveGameSubscriber()
{
    Leave(gcGameSettings::kSubscriptionSaveGames, this);
}

bool gcSaveGameSubscriber::Read(cFile& file, cMemPool* pool)
{
    return ReadSubscriber(this, file, pool);
}

void gcSaveGameSubscriber::AssignCopy(const cBase* source)
{
    if (const gcSaveGameSubscriber* other = cCopySource(this, source)) {
        CopyFields(*other);
    }
}

void gcSaveGameSubscriber::Attach()
{
    if (GetNext() != nullptr) {
        Detach();
    }
    cListSubscriber::Attach();
    if (gcGameSettings* settings = gcGameSettings::Get()) {
        settings->Subscribe(gcGameSettings::kSubscriptionSaveGames, this);
    }
}

void gcSaveGameSubscriber::Detach()
{
    Leave(gcGameSettings::kSubscriptionSaveGames, this);
    cListSubscriber::Detach();
}

int gcSaveGameSubscriber::GetIndex(void* item) const
{
    return IndexOfItem(item);
}

void* gcSaveGameSubscriber::GetItem(int index) const
{
    const gcGameSettings* settings = gcGameSettings::Get();
    return ItemAt(index, settings != nullptr ? settings->GetNumSaveGameSlots() : 0);
}

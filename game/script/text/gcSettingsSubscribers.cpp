/*
 * Ties list subscribers to the rings kept by the game settings and translates between entry
 * positions and list items. Attach prepares the base and then subscribes; Detach and the
 * destructor both go out through Leave. One template serves both classes, with kKindOf choosing
 * the list and each class's GetItem setting the length.
 */
#include "game/script/text/gcSettingsSubscribers.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcGameTypes.h"

#include <cstdint>

GC_DEFINE_GAME_TYPE(gcProfileSubscriber, 495)
GC_DEFINE_GAME_TYPE(gcSaveGameSubscriber, 437)

namespace {

using Kind = gcGameSettings::gcSubscription;

// The settings' list each subscriber follows.
template <class Self> constexpr Kind kKindOf = gcGameSettings::kSubscriptionProfiles;
// The general template names the profile list, so another subscriber class follows that list
// unless it gets its own specialization here, ahead of the instantiations below.
template <> constexpr Kind kKindOf<gcSaveGameSubscriber> = gcGameSettings::kSubscriptionSaveGames;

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

void* ItemAt(int index, int length)
{
    if (index < 0 || index >= length) {
        return nullptr;
    }
    // The pointer only carries a number and must not be dereferenced: index 0 becomes 1, index 11
    // becomes 12.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index) + 1);
}

} // namespace

// ---- Both lists ----

template <class Self> gcSettingsSubscriber<Self>::~gcSettingsSubscriber()
{
    Leave(kKindOf<Self>, this);
}

template <class Self> bool gcSettingsSubscriber<Self>::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<cListSubscriber>(this, pool, 1) && block.Finish();
}

template <class Self> void gcSettingsSubscriber<Self>::AssignCopy(const cBase* source)
{
    if (const Self* other = cCopySource(static_cast<const Self*>(this), source)) {
        CopyFields(*other);
    }
}

template <class Self> void gcSettingsSubscriber<Self>::Attach()
{
    // A second Attach would link it twice and count every entry again.
    if (GetNext() != nullptr) {
        Detach();
    }
    // The base goes first because joining the ring reports the present entries to this subscriber.
    cListSubscriber::Attach();
    if (gcGameSettings* settings = gcGameSettings::Get()) {
        settings->Subscribe(kKindOf<Self>, this);
    }
}

template <class Self> void gcSettingsSubscriber<Self>::Detach()
{
    Leave(kKindOf<Self>, this);
    cListSubscriber::Detach();
}

template <class Self> int gcSettingsSubscriber<Self>::GetIndex(void* item) const
{
    // Subtracting as unsigned makes item 0 wrap to 0xFFFFFFFF, which becomes -1; item 12 gives 11.
    return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item)) - 1u);
}

// The template's members are defined only in this source file, so each Self needs an instantiation
// here to link.
template class gcSettingsSubscriber<gcProfileSubscriber>;
template class gcSettingsSubscriber<gcSaveGameSubscriber>;

// ---- Profile saves ----

void* gcProfileSubscriber::GetItem(int index) const
{
    return ItemAt(index, gcGameSettings::kNumProfileHeaders);
}

// ---- Save-game slots ----

void* gcSaveGameSubscriber::GetItem(int index) const
{
    const gcGameSettings* settings = gcGameSettings::Get();
    // Without game settings the length is 0, so every index gives no item.
    return ItemAt(index, settings != nullptr ? settings->GetNumSaveGameSlots() : 0);
}

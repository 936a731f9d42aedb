#pragma once
// The list subscribers over the game settings' lists: the profile saves found on the memory card and the
// save-game slots. Items are entry positions counted from 1, so that item 0 stays free for no item.

#include "core/text/cListSubscriber.h"

// What both subscribers share: the record, the copy, the ring of the settings' list they follow and the
// items. Self gives GetItem; the list it follows is named where the members are defined.
template <class Self> class gcSettingsSubscriber : public cListSubscriber
{
public:
    explicit gcSettingsSubscriber(cBase* owner) : cListSubscriber(owner) {}
    // Leaves the ring first: the game settings never keep a freed member.
    ~gcSettingsSubscriber() override;

    // cBase: own block version 1 around the list subscriber's record.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every list-subscriber field of another subscriber of the same class.
    void AssignCopy(const cBase* source) override;
    // cListSubscriber: joins the list's ring (leaving it first when already a member) and hears of the
    // entries as they are now.
    void Attach() override;
    // cListSubscriber: leaves the ring, then forgets its state.
    void Detach() override;
    // cListSubscriber: item - 1; -1 for item 0.
    int GetIndex(void* item) const override;
};

class gcProfileSubscriber : public gcSettingsSubscriber<gcProfileSubscriber>
{
    SNOW_TYPE(gcProfileSubscriber)
public:
    explicit gcProfileSubscriber(cBase* owner) : gcSettingsSubscriber(owner) {}

    // cListSubscriber: index + 1 for the twelve entries of the list, whatever its count; 0 outside.
    void* GetItem(int index) const override;
};

// The list tells nothing after Attach: the slots are heard of as they are then.
class gcSaveGameSubscriber : public gcSettingsSubscriber<gcSaveGameSubscriber>
{
    SNOW_TYPE(gcSaveGameSubscriber)
public:
    explicit gcSaveGameSubscriber(cBase* owner) : gcSettingsSubscriber(owner) {}

    // cListSubscriber: index + 1 for the save-game slots of the game settings; 0 outside.
    void* GetItem(int index) const override;
};

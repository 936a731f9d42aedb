#pragma once
// The list subscribers over the game settings' lists: the profile saves found on the memory card and the
// save-game slots. Items are entry positions counted from 1, so that item 0 stays free for no item.

#include "core/text/cListSubscriber.h"

class gcProfileSubscriber : public cListSubscriber
{
    SNOW_TYPE(gcProfileSubscriber)
public:
    explicit gcProfileSubscriber(cBase* owner) : cListSubscriber(owner) {}
    // Leaves the ring first: the game settings never keep a freed member.
    ~gcProfileSubscriber() override;

    // cBase: own block version 1 around the list subscriber's record.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every list-subscriber field of another profile subscriber.
    void AssignCopy(const cBase* source) override;
    // cListSubscriber: joins the profile list's ring (leaving it first when already a member) and hears
    // of the entries found.
    void Attach() override;
    // cListSubscriber: leaves the ring, then forgets its state.
    void Detach() override;
    // cListSubscriber: item - 1; -1 for item 0.
    int GetIndex(void* item) const override;
    // cListSubscriber: index + 1 for the twelve entries of the list, whatever its count; 0 outside.
    void* GetItem(int index) const override;
};

class gcSaveGameSubscriber : public cListSubscriber
{
    SNOW_TYPE(gcSaveGameSubscriber)
public:
    explicit gcSaveGameSubscriber(cBase* owner) : cListSubscriber(owner) {}
    // Leaves the ring first: the game settings never keep a freed member.
    ~gcSaveGameSubscriber() override;

    // cBase: own block version 1 around the list subscriber's record.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every list-subscriber field of another save-game subscriber.
    void AssignCopy(const cBase* source) override;
    // cListSubscriber: joins the save-game list's ring (leaving it first when already a member) and
    // hears of the slots as they are now; the list tells nothing later.
    void Attach() override;
    // cListSubscriber: leaves the ring, then forgets its state.
    void Detach() override;
    // cListSubscriber: item - 1; -1 for item 0.
    int GetIndex(void* item) const override;
    // cListSubscriber: index + 1 for the save-game slots of the game settings; 0 outside.
    void* GetItem(int index) const override;
};

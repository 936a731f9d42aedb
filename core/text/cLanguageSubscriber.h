#pragma once
// The list subscriber over the supported text languages.

#include "core/text/cListSubscriber.h"

// Items are the bits of the float (language index + 1), so script values can carry them.
class cLanguageSubscriber : public cListSubscriber
{
    SNOW_TYPE(cLanguageSubscriber)
public:
    explicit cLanguageSubscriber(cBase* owner) : cListSubscriber(owner) {}

    // cBase: block version 1 around the list subscriber's record.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: copies every field of a language subscriber, links and attached flag included.
    void AssignCopy(const cBase* source) override;
    // cListSubscriber: marks it attached and subscribes it to the text languages.
    void Attach() override;
    // cListSubscriber: leaves the text-language list, then forgets its state when attached.
    void Detach() override;
    // cListSubscriber: the position of the item's language among the supported text languages.
    int GetIndex(void* item) const override;
    // cListSubscriber: the index-th supported text language; null out of range or without a
    // platform configuration.
    void* GetItem(int index) const override;

    // The item that stands for a language.
    static void* MakeItem(int language);
    // The language an item stands for.
    static int GetLanguageOfItem(const void* item);
};

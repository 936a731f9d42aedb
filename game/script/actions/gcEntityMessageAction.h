#pragma once
// What the two message statements share: the receiver, the message, the eight numbers for the receiver's
// argument slots and the description of its parameters, and how they become the receiving frame's data.

#include "core/containers/cBaseArray.h"
#include "core/objects/cBasePtr.h"
#include "game/script/actions/gcEntityAction.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredEventParams.h"

class gcValue;

// Base of the message statements. Derived classes read their own fields around ReadArguments, prepare the
// receiving frame with Prepare and deliver it.
class gcEntityMessageAction : public gcEntityAction
{
public:
    using EntryRef = gcDesiredEnumerationEntryHelper::EntryRef;
    static constexpr int kNumArguments = gcEventStackData::kNumArgs;
    // Characters of the text the parameter description may write, terminator included.
    static constexpr int kTextSize = 256;

    // The selector as made, the message of a fixed, empty entry, eight empty arguments, no description.
    explicit gcEntityMessageAction(cBase* owner);
    gcEntityMessageAction(const gcEntityMessageAction&) = delete;
    // The flag bits, the selectors, the arguments and the description, the owned objects deep.
    gcEntityMessageAction& operator=(const gcEntityMessageAction&) = default;

    // cBase: itself, the entity selector, the message, the arguments, then the description.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The receiving frame's data: a fresh stack data whose argument slots hold the arguments (0.0 for an empty
    // one), and a copy of the running event's parameters, whose object 1 becomes the running object 0 with
    // senderAsObject1; the description then fills what it names, its text going into text (kTextSize
    // characters), which must live as long as params is used.
    void Prepare(gcEventParams* params, gcEventStackData* data, char16_t* text, bool senderAsObject1) const;

    gcDesiredEntity entity{this};
    gcDesiredEnumerationEntry message{this};
    // Exactly kNumArguments slots once made or read (fewer only when no table could be had).
    cBaseArrayT<gcValue*> arguments{this};
    cBasePtrT<gcDesiredEventParams> eventParams{this};

protected:
    // The argument array, cut or filled to eight, and the description; false, with the rest of own skipped,
    // when the array's count cannot be held by own.
    bool ReadArguments(cReadBlock& own);
};

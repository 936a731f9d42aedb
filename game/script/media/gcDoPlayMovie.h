#pragma once
// The statement that plays a full-screen movie, optionally with a cinematic alongside, and tells the
// network peers to play it too.

#include "core/objects/cBasePtr.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcCinematic;
class gcStreamedCinematic;

class gcDoPlayMovie : public gcRecordFrame<gcDoPlayMovie, gcAction>
{
    SNOW_TYPE(gcDoPlayMovie)
public:
    static constexpr unsigned int kVersion = 4;
    static constexpr unsigned int kLowestVersion = 1;
    // Wide characters a movie text is fetched into, and narrow characters of the name kept from it.
    static constexpr int kTextCapacity = 4096;
    static constexpr int kMaxNameLength = 255;

    // The cinematic that accompanies the movie; stored in script data, other codes mean none.
    enum eCinematicMode : int
    {
        kNoCinematic = 0,
        kCinematic = 1,
        kExternalCinematic = 2,
        kStreamedCinematic = 3,
        kConfigEntry = 4,
    };

    // An empty name, skippable, no cinematic, no initiator, empty values, no text.
    explicit gcDoPlayMovie(cBase* owner);
    gcDoPlayMovie(const gcDoPlayMovie&) = delete;
    // Every field; the initiator, the values and the text deep.
    gcDoPlayMovie& operator=(const gcDoPlayMovie&) = default;

    // The record frame: name and skippable flag; from version 2 the mode, both handles, the streamed
    // GUID, the initiator and the parameter; the configuration group (version 4) before the entry
    // (version 3); last the text (version 3).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the handles, the initiator, the values and the text.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 0.0 always. Unless a client, peers are sent the name field first; then, when the
    // network-role test passes and the accompanying cinematic can be had, the game plays the movie
    // (which holds the frame loop until it ends).
    float Evaluate() const override;

    // The movie's name taken from the text into name (kMaxNameLength + 1 bytes): each wide character
    // cut to its low 8 bits. False for a name that would leave the movie folder (absolute, or with a
    // ".." segment).
    static bool NarrowName(const char16_t* text, char* name);

    cName m_name;
    bool m_bSkippable = true;
    int m_nMode = kNoCinematic;
    cHandle m_cinematic;
    cHandle m_externalCinematic;
    cGUIDT<gcStreamedCinematic> m_streamedCinematic;
    cBasePtrT<gcDesiredObject> m_pInitiator;
    gcDesiredValue m_param;
    gcDesiredValue m_configGroup;
    gcDesiredValue m_configEntry;
    cBasePtrT<gcStringValue> m_pText;

    // Movies the statement handed to the game and what the last one gave (gcGame::PlayMovie), for the
    // program's report.
    static inline int s_nPlayed = 0;
    static inline int s_nLastResult = 0;

private:
    // The accompanying cinematic by the mode, queuing a streamed one now (queued names it); false when
    // the mode's cinematic cannot be had.
    bool GetAccompanying(gcCinematic*& cinematic, cGUID& queued) const;
};

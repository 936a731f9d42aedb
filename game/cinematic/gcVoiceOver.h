#pragma once
// The sound of a cinematic line, with its subtitle and a second text; plays on the voice-over
// channels.

#include "core/objects/cHandle.h"
#include "engine/platform/audio/eSoundData.h"

class gcVoiceOver : public eSoundData
{
    SNOW_TYPE(gcVoiceOver)
public:
    // Lines carry further than ordinary sounds: ranges 40.0 and 10.0.
    explicit gcVoiceOver(cBase* owner);
    ~gcVoiceOver() override;

    // cBase: a block of version 3 exactly: the sound's block, then the two texts. Another version or
    // a failing sound block leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then both texts' string tables.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the sound's fields (sharing its samples) and both texts.
    void AssignCopy(const cBase* source) override;
    // eSoundData: true.
    bool IsVoiceOver() const override { return true; }

    // The subtitle: string table and string sub-handle.
    cHandle m_firstTextTable;
    unsigned int m_nFirstTextString = 0;
    // Shown in the cinematic's second text control.
    cHandle m_secondTextTable;
    unsigned int m_nSecondTextString = 0;
};

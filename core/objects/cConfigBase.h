#pragma once
// The platform configuration: product and maker names and the languages the product supports.

#include "core/objects/cBase.h"
#include "core/text/cStr.h"

class cFile;

// Platform configuration record; the one created last through New is the live instance.
class cConfigBase : public cBase
{
    SNOW_TYPE(cConfigBase)
public:
    static constexpr int kLanguageCount = 12;

    // Default settings: "Quarrystone", "Snowvale", English text only, each language its own voice.
    explicit cConfigBase(cBase* owner);
    // Clears the live instance when it is this record.
    ~cConfigBase() override;

    // cBase: block version 1: the names, then the language count and its text and voice entries.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: copies every field of a platform configuration source.
    void AssignCopy(const cBase* source) override;

    cStr m_companyName;
    cStr m_productName;
    // Which languages the text is available in, by language index.
    bool m_textLanguages[kLanguageCount];
    // The voice language to play for each text language.
    int m_voiceLanguages[kLanguageCount];

    static cConfigBase* s_pInstance;
};

// Moves the file position count bytes on (to the end of the file at most): fields longer than the
// record keeps are still consumed so the reader stays in step.
void cConfigSkipBytes(cFile& file, unsigned long long count);

#pragma once
// The log statement, which the game keeps in its data but never carries out.

#include "core/containers/cArray.h"
#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcValue.h"

// A text, a word and three values that nothing reads or evaluates. Made disabled; a record read
// over it sets the disabled flag from its own byte.
class gcDoLog : public gcAction
{
    SNOW_TYPE(gcDoLog)
public:
    static constexpr int kNumValues = 3;

    // Disabled, an empty text, word 0, no values.
    explicit gcDoLog(cBase* owner);
    gcDoLog(const gcDoLog&) = delete;
    // The flag bits, the text, the word and deep copies of the values.
    gcDoLog& operator=(const gcDoLog&) = default;

    // cBase: block version 1 exactly: the statement record, a signed length and that many bytes of
    // text (0 or less: an empty text), the word, then the three value objects. A length that the
    // block cannot hold is damage: the block is skipped and the read gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the values.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 0.0; nothing is evaluated or shown.
    float Evaluate() const override;

    // The text as read, without a terminator.
    const cArray<char>& GetText() const { return m_text; }
    unsigned int GetWord() const { return m_nWord; }
    gcValue* GetValue(int i) const { return m_pValues[i]; }

private:
    cArray<char> m_text;
    unsigned int m_nWord;
    cBasePtrT<gcValue> m_pValues[kNumValues];
};

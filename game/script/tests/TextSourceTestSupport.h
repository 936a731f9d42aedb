#pragma once
// What the simple, network and lobby text-value tests share: reading a value's text into a buffer that
// held something, a value that counts up on every evaluation, and the record of the tests' text class.

#include "game/script/core/gcStringValue.h"
#include "game/script/core/gcValue.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <algorithm>
#include <string>

// What value writes into a buffer of size characters that held start ("keep" unless given); the
// characters past size are never touched.
inline std::u16string TextOf(const gcStringValue& value, int size = 256, const std::u16string& start = u"keep")
{
    std::u16string buffer(static_cast<std::size_t>(std::max(size, 1)) + start.size() + 1, u'#');
    std::copy(start.begin(), start.end(), buffer.begin());
    buffer[start.size()] = 0;
    value.Get(buffer.data(), size);
    return std::u16string(buffer.c_str());
}

// Gives m_next, then m_next + 1 and so on; made by code only (its type is gcValue's).
class tCountUp : public gcValue
{
public:
    explicit tCountUp(cBase* owner) : gcValue(owner) {}
    float Evaluate() const override
    {
        ++m_evaluations;
        return m_next++;
    }

    void AssignCopy(const cBase*) override {}

    mutable float m_next = 0.0f;
    mutable int m_evaluations = 0;
};

// A text of the tests' class (tText) as an object record; its text is set after reading.
inline void WriteTestText(snowtools::ChunkFileWriter& w)
{
    w.BeginObject(tText::Type()->GetTypeId(), 1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
}

#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "game/script/text/gcDoSetStringValue.h"

#include "tools/testsupport/TextWriter.h"

#include <gtest/gtest.h>

namespace {

namespace sw = snowtools;
using sw::ChunkFileWriter;
using sw::ScriptObject;

// The test text's record: its own block around the text-value block, both empty.
void WriteText(ChunkFileWriter& w)
{
    w.BeginObject(tText::Type()->GetTypeId(), 1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
}

tText* TextIn(gcStringValue* value)
{
    return dcast<tText*>(value);
}

} // namespace

class gcDoSetStringValueTest : public ExpressionTest
{
protected:
    // The statement read from a record holding the present slots; the texts given are put in them.
    gcDoSetStringValue* Make(bool target, bool source, const std::u16string& before = u"old",
                             const std::u16string& text = u"new")
    {
        auto* statement = Read<gcDoSetStringValue>(sw::SetStringValueObject(
            target ? ScriptObject(WriteText) : ScriptObject(), source ? ScriptObject(WriteText) : ScriptObject()));
        EXPECT_NE(statement, nullptr);
        if (statement == nullptr) {
            return nullptr;
        }
        if (tText* t = TextIn(statement->m_pTarget)) {
            t->m_text = before;
        }
        if (tText* s = TextIn(statement->m_pSource)) {
            s->m_text = text;
        }
        return statement;
    }
};

TEST_F(gcDoSetStringValueTest, StoresTheSourcesTextOrClearsTheTarget)
{
    struct Case
    {
        const char* what;
        bool target;
        bool source;
        float result;
        std::u16string after;
    };
    const Case cases[] = {
        {"both", true, true, 1.0f, u"new"},
        {"no source clears the target", true, false, 1.0f, u""},
        {"no target", false, true, 0.0f, u""},
        {"neither", false, false, 0.0f, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gcDoSetStringValue* statement = Make(c.target, c.source);
        ASSERT_NE(statement, nullptr);
        ASSERT_EQ(statement->m_pTarget != nullptr, c.target);
        ASSERT_EQ(statement->m_pSource != nullptr, c.source);
        EXPECT_EQ(statement->Evaluate(), c.result);
        if (c.target) {
            EXPECT_EQ(TextIn(statement->m_pTarget)->m_text, c.after);
        }
        if (c.source) {
            EXPECT_EQ(TextIn(statement->m_pSource)->m_text, u"new") << "the source keeps its text";
        }
    }

    // A source that writes nothing stores the empty text, not what the target held.
    gcDoSetStringValue* silent = Make(true, true);
    ASSERT_NE(silent, nullptr);
    TextIn(silent->m_pSource)->m_bSilent = true;
    EXPECT_EQ(silent->Evaluate(), 1.0f);
    EXPECT_EQ(TextIn(silent->m_pTarget)->m_text, u"");
}

TEST_F(gcDoSetStringValueTest, RecordFrameCopiesAndVisits)
{
    const ScriptObject fields = [](ChunkFileWriter& w) {
        WriteText(w);
        WriteText(w);
    };
    ExpectFrameRefusals(sw::kDoSetStringValueTypeId, 1, sw::ScriptBase::kAction, fields);
    ExpectDisabledFlag(sw::kDoSetStringValueTypeId, 1, fields);

    gcDoSetStringValue* statement = Make(true, true, u"old", u"copied");
    ASSERT_NE(statement, nullptr);
    const tVisits visits = Visit(*statement);
    int texts = 0;
    for (const auto& [referrer, object] : visits) {
        texts += (object == statement->m_pTarget || object == statement->m_pSource) ? 1 : 0;
    }
    EXPECT_EQ(texts, 2);
    // tText copies nothing of its own, so the copy's texts start empty: the source's empty text lands in
    // the copy's target, never in the original's.
    ExpectCopyOutlivesSource(statement, [](cBase* copy) {
        auto* statementCopy = static_cast<gcDoSetStringValue*>(copy);
        ASSERT_NE(statementCopy->m_pTarget, nullptr);
        ASSERT_NE(statementCopy->m_pSource, nullptr);
        // Moved in: assigning the literal trips GCC 12's false -Wrestrict report.
        TextIn(statementCopy->m_pTarget)->m_text = std::u16string(u"x");
        EXPECT_EQ(statementCopy->Evaluate(), 1.0f);
        EXPECT_EQ(TextIn(statementCopy->m_pTarget)->m_text, u"");
    });
}

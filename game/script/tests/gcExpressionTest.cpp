/*
 * Checks the base of the script expression types: their registration, the link and flag bits of a
 * statement, the versions each base record accepts, and the passing of text between string values.
 * The record tests write bare nested blocks and hand them to ReadBack, whose second callback reads
 * them into an object on the stack. Base methods are called by qualified name, such as
 * record.gcAction::Read, so that overrides in the test types take no part. No event is run here,
 * so nothing depends on a current frame.
 */
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/core/gcValTrinaryOp.h"
#include "game/script/core/gcValUnaryOp.h"
#include "game/script/core/gcValue.h"
#include "game/script/tests/ScriptFileTest.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(gcScriptTypes, RegisteredWithTheirIdsParentsAndCreationFunctions)
{
    struct Row
    {
        const cType* type;
        unsigned int id;
        const cType* parent;
        // False expects a null creation function: the type has an id and can be looked up, but no
        // object can be made from it.
        bool creatable;
    };
    const Row rows[] = {
        {gcEvent::Type(), 105, cBase::Type(), true},
        {gcExpression::Type(), 106, cBase::Type(), false},
        {gcAction::Type(), 107, gcExpression::Type(), false},
        {gcValue::Type(), 108, gcExpression::Type(), false},
        {gcLValue::Type(), 109, gcValue::Type(), false},
        {gcValUnaryOp::Type(), 110, gcValue::Type(), true},
        {gcValBinaryOp::Type(), 111, gcValue::Type(), true},
        {gcValTrinaryOp::Type(), 112, gcValue::Type(), true},
        {gcValNumber::Type(), 114, gcValue::Type(), true},
        {gcStringValue::Type(), 368, cBase::Type(), false},
        {gcStringLValue::Type(), 369, gcStringValue::Type(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // An ASSERT, because the checks below dereference the type.
        ASSERT_NE(row.type, nullptr);
        EXPECT_EQ(row.type->GetTypeId(), row.id);
        EXPECT_EQ(cType::FromId(static_cast<int>(row.id)), row.type);
        EXPECT_EQ(row.type->GetParentType(), row.parent);
        EXPECT_EQ(row.type->GetNewFunc() != nullptr, row.creatable);
    }
    // Values carry type flags 128, and everything derived from them inherits it.
    EXPECT_EQ(gcValue::Type()->GetFlags(), 128u);
    EXPECT_EQ(gcValNumber::Type()->GetFlags(), 128u);
    EXPECT_EQ(gcAction::Type()->GetFlags(), 0u);
    EXPECT_EQ(gcValUnaryOp::GetNewFunc(), &gcValUnaryOp::New);
    EXPECT_EQ(gcAction::GetNewFunc(), nullptr);
}

// The next pointer and the two flag bits must be independent: setting either may not disturb the
// other. The flags are set before the first SetNext, so that each later change of the link has
// something it could lose.
TEST(gcAction, LinkKeepsItsFlagBitsAndAssignmentCopiesOnlyThem)
{
    tResetLogs();
    tRecord a(nullptr);
    tRecord b(nullptr);
    tRecord c(nullptr);
    EXPECT_EQ(a.GetNext(), nullptr);
    EXPECT_FALSE(a.IsDisabled());
    EXPECT_EQ(a.GetLinkFlags(), 0u);

    a.SetLinkFlags(gcAction::kDisabled | gcAction::kFlag1);
    a.SetNext(&b);
    EXPECT_EQ(a.GetNext(), &b);
    EXPECT_EQ(a.GetLinkFlags(), gcAction::kFlagMask);
    a.SetNext(&c);
    EXPECT_EQ(a.GetNext(), &c);
    EXPECT_TRUE(a.IsDisabled());
    a.SetNext(nullptr);
    EXPECT_EQ(a.GetNext(), nullptr);
    EXPECT_EQ(a.GetLinkFlags(), gcAction::kFlagMask);

    // b keeps its own link and takes a's two bits, and only them.
    b.SetNext(&c);
    b.m_tag = 5;
    a.m_tag = 9;
    // The cast picks gcAction's assignment instead of tRecord's, so m_tag must stay 5 although the
    // source holds 9.
    static_cast<gcAction&>(b) = a;
    EXPECT_EQ(b.GetNext(), &c);
    EXPECT_EQ(b.GetLinkFlags(), gcAction::kFlagMask);
    EXPECT_EQ(b.m_tag, 5u);
    tRecord plain(nullptr);
    // Assignment replaces the bits and does not merge them: b goes from both bits set to none.
    static_cast<gcAction&>(b) = plain;
    EXPECT_EQ(b.GetNext(), &c);
    EXPECT_EQ(b.GetLinkFlags(), 0u);

    // A copy made through Copy carries the flag bits but no link.
    a.SetNext(&b);
    // One bit only, where both were set before, shows that SetLinkFlags overwrites. The link to b
    // is there so that the null next of the copy means something.
    a.SetLinkFlags(gcAction::kFlag1);
    cBase* copy = a.Copy(nullptr, nullptr);
    auto* record = dcast<tRecord*>(copy);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetNext(), nullptr);
    EXPECT_EQ(record->GetLinkFlags(), gcAction::kFlag1);
    EXPECT_EQ(record->m_tag, 9u);
    delete copy;

    // The base statement yields 1.0; a value never links.
    EXPECT_EQ(a.gcAction::Evaluate(), 1.0f);
    gcValNumber number(nullptr);
    number.SetNext(&a);
    // SetNext on a value is accepted and has no effect, so GetNext still gives null.
    EXPECT_EQ(number.GetNext(), nullptr);
}

class gcBaseRecordTest : public ScriptFileTest
{
};

// Every base record accepts exactly its version; a mismatch anywhere skips the record whole.
TEST_F(gcBaseRecordTest, StatementRecordVersions)
{
    struct Case
    {
        uint32_t outer;
        uint32_t inner;
        bool disabled;
        bool ok;
    };
    // Only the pair outer 3, inner 1 is accepted. Each other row moves one of the two versions by
    // one, up or down, so neither check can stand in for the other.
    const Case cases[] = {
        {3, 1, true, true},  {3, 1, false, true}, {2, 1, true, false},
        {4, 1, true, false}, {3, 0, true, false}, {3, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "outer " << c.outer << " inner " << c.inner);
        tRecord record(nullptr);
        // Both flag bits set beforehand: a failed read leaves them, a good one sets bit 0 from the data.
        record.SetLinkFlags(gcAction::kFlagMask);
        ReadBack([&](snowtools::ChunkFileWriter& w) { tWrite::ActionRecord(w, c.disabled, c.outer, c.inner); },
                 [&](cReadBlock&, cFile& file) { EXPECT_EQ(record.gcAction::Read(file, nullptr), c.ok); });
        EXPECT_EQ(record.IsDisabled(), c.ok ? c.disabled : true);
        // The second flag bit survives both outcomes: a good read changes the disabled bit alone.
        EXPECT_EQ((record.GetLinkFlags() & gcAction::kFlag1) != 0, true);
    }
}

TEST_F(gcBaseRecordTest, ValueAndTextRecordVersions)
{
    struct Case
    {
        const char* what;
        int depth;    // blocks the record nests: 1 for the string value, 3 for the assignable value
        uint32_t bad; // which block carries version 2 instead of 1 (0 = none)
        std::function<bool(cFile&)> read;
    };
    // The lambdas below hold these objects by reference, and each object is read several times.
    // That is fine here because only the answer of Read is checked.
    tProbe probe(nullptr);
    tVar var(nullptr);
    tText text(nullptr);
    const Case cases[] = {
        {"value", 2, 0, [&](cFile& f) { return probe.gcValue::Read(f, nullptr); }},
        {"value", 2, 1, [&](cFile& f) { return probe.gcValue::Read(f, nullptr); }},
        {"value", 2, 2, [&](cFile& f) { return probe.gcValue::Read(f, nullptr); }},
        {"lvalue", 3, 0, [&](cFile& f) { return var.gcLValue::Read(f, nullptr); }},
        {"lvalue", 3, 1, [&](cFile& f) { return var.gcLValue::Read(f, nullptr); }},
        {"lvalue", 3, 3, [&](cFile& f) { return var.gcLValue::Read(f, nullptr); }},
        {"string", 1, 0, [&](cFile& f) { return text.gcStringValue::Read(f, nullptr); }},
        {"string", 1, 1, [&](cFile& f) { return text.gcStringValue::Read(f, nullptr); }},
        {"lstring", 2, 0, [&](cFile& f) { return text.gcStringLValue::Read(f, nullptr); }},
        {"lstring", 2, 2, [&](cFile& f) { return text.gcStringLValue::Read(f, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " bad block " << c.bad);
        ReadBack(
            [&](snowtools::ChunkFileWriter& w) {
                // Level 1 is the outermost block. For depth 3 and bad 3 the versions written are
                // 1, 1, 2; bad 0 matches no level, so all of them are 1. The blocks are closed in
                // a second loop, which makes them nest instead of following one another.
                for (int level = 1; level <= c.depth; ++level) {
                    w.BeginBlock(static_cast<uint32_t>(level) == c.bad ? 2u : 1u);
                }
                for (int level = 1; level <= c.depth; ++level) {
                    w.EndBlock();
                }
            },
            [&](cReadBlock&, cFile& file) { EXPECT_EQ(c.read(file), c.bad == 0); });
    }
}

TEST(gcStringLValue, SetFromAnotherValuePassesItsTextThroughAClearedBuffer)
{
    tText source(nullptr);
    tText target(nullptr);
    source.m_text = u"Snow";
    target.Set(&source);
    EXPECT_EQ(target.m_text, u"Snow");

    // A source that writes nothing gives the empty text, not whatever the buffer held.
    source.m_bSilent = true;
    // The target still holds "Snow" at this point, so a Set that skipped the write would be
    // noticed.
    target.Set(&source);
    EXPECT_EQ(target.m_text, u"");
    // Moved in: assigning the literal trips GCC 12's false -Wrestrict report.
    target.m_text = std::u16string(u"x");
    // A null source is allowed and counts as the empty text, so the "x" must go.
    target.Set(static_cast<const gcStringValue*>(nullptr));
    EXPECT_EQ(target.m_text, u"");

    // A text longer than the buffer arrives cut to its capacity.
    source.m_bSilent = false;
    source.m_text.assign(5000, u'a');
    target.Set(&source);
    // One unit less than the buffer, which leaves room for the terminator.
    EXPECT_EQ(target.m_text.size(), static_cast<std::size_t>(gcStringLValue::kTransferSize - 1));

    // No string-table entry by default.
    gcStringValue::gcStringEntry entry(cHandleT<gcStringTable>(cHandle(0x10001)), cSubHandleT<gcString>(7));
    // The entry starts out with a handle and the sub-handle 7, so a Get that left it untouched
    // would fail the comparison with a default entry.
    source.Get(&entry);
    EXPECT_TRUE(entry == gcStringValue::gcStringEntry());
}

#include "core/text/cStringUtil.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/tests/TextTestSupport.h"
#include "game/script/text/gcStringTableValue.h"
#include "game/script/values/gcValObjectTests.h"
#include "game/script/values/gcValStringCompare.h"
#include "game/script/values/gcValStringIndex.h"
#include "tools/testsupport/DataValueWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Primary = gcDesiredEntityHelper::gcPrimary;
using snowtools::ChunkFileWriter;
namespace sw = snowtools;

} // namespace

// Object tests over entities of a template with a relationship set and a category.
class gcObjectTestValueTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        m_rel = MakeList(1, {0x10000, 0x20001});
        m_category = MakeList(2, {0x10000, 0x20001});
        m_template = new (&m_pool.pool) gcEntityTemplate(nullptr);
        ASSERT_TRUE(cManager::Add(m_template));
        // Relation 0 names an entity; relation 1 is empty.
        ASSERT_TRUE(m_template->m_relationshipSetKeys.SetSize(1, cHandleT<gcEnumeration>(m_rel)));
        ASSERT_TRUE(m_template->m_relationshipTables.SetSize(1, cArray<cHandle>()));
        ASSERT_TRUE(m_template->m_relationshipTables[0].SetSize(2, cHandle()));
        m_template->m_relationshipTables[0][0] = MakeEntity()->GetHandle();
        ASSERT_TRUE(m_template->m_categories.SetSize(1, m_category->Get(1)));
        m_entity = MakeEntity();
        m_entity->SetTemplate(m_template);
    }
    void TearDown() override
    {
        delete m_template;
        TextTest::TearDown();
    }

    // An entity selector of owner choosing by primary (a handle for kHandle).
    gcDesiredEntity* Entity(cBase* owner, Primary primary, const gcEntity* entity = nullptr)
    {
        auto* selector = Make<gcDesiredEntity>(owner);
        selector->m_record.nPrimary = primary;
        selector->m_record.hEntity = cHandleT<gcEntity>(entity);
        return selector;
    }

    gcEnumeration* m_rel = nullptr;
    gcEnumeration* m_category = nullptr;
    gcEntityTemplate* m_template = nullptr;
    gcEntity* m_entity = nullptr;
};

TEST_F(gcObjectTestValueTest, ComparedSelectorsMatchByIdentity)
{
    tRun run;
    auto* compare = Make<gcValObjectCompare>();
    EXPECT_EQ(compare->Evaluate(), 1.0f) << "both empty";

    // Both naming nothing: the initiator and participant 1 are not set.
    compare->m_pFirst.Store(Entity(compare, gcDesiredEntityHelper::kInitiator));
    compare->m_pSecond.Store(Entity(compare, gcDesiredEntityHelper::kParticipant1));
    EXPECT_EQ(compare->Evaluate(), 1.0f) << "both missing";

    run.params.pObject[0] = m_entity;
    EXPECT_EQ(compare->Evaluate(), 0.0f) << "one missing";

    // A temp-object slot and a stored handle naming the same entity.
    run.data.pObjects[0] = m_entity;
    delete static_cast<gcDesiredObject*>(compare->m_pFirst);
    compare->m_pFirst.Store(Entity(compare, gcDesiredEntityHelper::kTempObject1));
    delete static_cast<gcDesiredObject*>(compare->m_pSecond);
    compare->m_pSecond.Store(Entity(compare, gcDesiredEntityHelper::kHandle, m_entity));
    EXPECT_EQ(compare->Evaluate(), 1.0f);
    run.data.pObjects[0] = MakeEntity();
    EXPECT_EQ(compare->Evaluate(), 0.0f);

    // An empty slot against a missing object is equal too.
    // Emptied first: an empty pointer remembers the owner of what it held.
    auto* held = static_cast<gcDesiredObject*>(compare->m_pFirst);
    compare->m_pFirst.Store(nullptr);
    delete held;
    Destroy(m_entity);
    m_entity = nullptr;
    EXPECT_EQ(compare->Evaluate(), 1.0f);
    delete compare;
}

TEST_F(gcObjectTestValueTest, AnUnloadedEntityIsNotValid)
{
    tRun run;
    auto* valid = Make<gcValObjectIsValid>();
    EXPECT_EQ(valid->Evaluate(), 0.0f) << "no selector";
    valid->m_pObject.Store(Entity(valid, gcDesiredEntityHelper::kHandle, m_entity));
    EXPECT_EQ(valid->Evaluate(), 1.0f);
    Destroy(m_entity);
    m_entity = nullptr;
    EXPECT_EQ(valid->Evaluate(), 0.0f);
    delete valid;
}

TEST_F(gcObjectTestValueTest, RelationsAskForTheSetOrTheRelatedObject)
{
    tRun run;
    run.params.pObject[0] = m_entity;
    auto* relation = Make<gcValObjectHasRelation>();
    relation->m_pObject.Store(Entity(relation, gcDesiredEntityHelper::kInitiator));

    struct Case
    {
        gcEnumeration::EntryRef entry;
        bool exact;
        float expected;
    };
    const Case kCases[] = {
        {m_rel->Get(0), false, 1.0f},
        {m_rel->Get(0), true, 1.0f},
        // The set is there though the relation is empty.
        {m_rel->Get(1), false, 1.0f},
        {m_rel->Get(1), true, 0.0f},
        {m_category->Get(0), false, 0.0f},
        {{}, true, 0.0f},
    };
    for (const Case& c : kCases) {
        relation->m_relationship.m_record.fixedEntry = c.entry;
        relation->m_bExact = c.exact;
        EXPECT_EQ(relation->Evaluate(), c.expected) << c.entry.GetSubHandle().GetWord() << " exact " << c.exact;
    }

    // Without a selector the entry is not resolved: its offset is never evaluated.
    // Emptied first: an empty pointer remembers the owner of what it held.
    auto* held = static_cast<gcDesiredObject*>(relation->m_pObject);
    relation->m_pObject.Store(nullptr);
    delete held;
    relation->m_relationship.m_offset.Set(Number(1.0f, &relation->m_relationship));
    EXPECT_EQ(relation->Evaluate(), 0.0f);
    delete relation;
}

TEST_F(gcObjectTestValueTest, CategoriesAreTheTemplatesAndOnlyEntitiesHaveThem)
{
    tRun run;
    run.params.pObject[0] = m_entity;
    auto* category = Make<gcValObjectHasCategory>();
    category->m_category.m_record.fixedEntry = m_category->Get(1);
    EXPECT_EQ(category->Evaluate(), 0.0f) << "no selector";
    category->m_pObject.Store(Entity(category, gcDesiredEntityHelper::kInitiator));
    EXPECT_EQ(category->Evaluate(), 1.0f);
    category->m_category.m_record.fixedEntry = m_category->Get(0);
    EXPECT_EQ(category->Evaluate(), 0.0f);

    // A point selector has no categories, whatever the entry.
    delete static_cast<gcDesiredObject*>(category->m_pObject);
    category->m_pObject.Store(Make<gcDesiredPoint>(category));
    for (int i = 0; i < 2; ++i) {
        category->m_category.m_record.fixedEntry = m_category->Get(i);
        EXPECT_EQ(category->Evaluate(), 0.0f);
    }
    delete category;
}

TEST_F(gcObjectTestValueTest, RecordsHoldTheSelectorsDirectly)
{
    tRun run;
    run.params.pObject[0] = m_entity;
    sWrite::Entity initiator;
    sw::EntrySelectorData entry;
    entry.enumeration.typeId = static_cast<int16_t>(dWrite::kEnumerationId);
    entry.enumeration.high = Guid(2).m_high;
    entry.enumeration.low = Guid(2).m_low;
    entry.sub = m_category->Get(1).GetSubHandle().GetWord();

    cBase* made = nullptr;
    ASSERT_TRUE(ReadObject(sw::ValObjectHasCategoryObject(sWrite::EntityObject(initiator), entry), made));
    auto* category = dcast<gcValObjectHasCategory*>(made);
    ASSERT_NE(category, nullptr);
    ASSERT_NE(static_cast<gcDesiredObject*>(category->m_pObject), nullptr);
    EXPECT_EQ(category->m_pObject->GetOwner(), category);
    EXPECT_EQ(category->Evaluate(), 1.0f);
    delete made;

    made = nullptr;
    ASSERT_TRUE(ReadObject(sw::ValObjectIsValidObject(sWrite::EntityObject(initiator)), made));
    ASSERT_NE(dcast<gcValObjectIsValid*>(made), nullptr);
    EXPECT_EQ(static_cast<gcValue*>(made)->Evaluate(), 1.0f);
    delete made;

    // A record naming something that is no selector leaves the slot empty; the value still reads.
    made = nullptr;
    EXPECT_TRUE(ReadObject(sw::ValObjectIsValidObject(sw::NumberObject(1.0f)), made));
    ASSERT_NE(dcast<gcValObjectIsValid*>(made), nullptr);
    EXPECT_EQ(static_cast<gcDesiredObject*>(static_cast<gcValObjectIsValid*>(made)->m_pObject), nullptr);
    delete made;
}

// String tests over text values made by code.
class gcStringValueTest : public TextTest
{
protected:
    // Where a compared text comes from: a value holding it, or a string-table value naming an entry.
    enum class Kind
    {
        kHeld,
        kTable,
    };

    gcValStringCompare* Compare(const char16_t* first, const char16_t* second, bool ignoreCase = true,
                                bool equality = true, Kind firstKind = Kind::kHeld, Kind secondKind = Kind::kHeld)
    {
        auto* compare = Make<gcValStringCompare>();
        compare->m_bIgnoreCase = ignoreCase;
        compare->m_bEquality = equality;
        if (first != nullptr) {
            compare->m_pFirst.Store(Value(firstKind, first, compare));
        }
        if (second != nullptr) {
            compare->m_pSecond.Store(Value(secondKind, second, compare));
        }
        return compare;
    }
    gcStringValue* Value(Kind kind, const std::u16string& text, cBase* owner)
    {
        return kind == Kind::kHeld ? static_cast<gcStringValue*>(Text(text, owner)) : Entry(text, owner);
    }
    tText* Text(const std::u16string& text, cBase* owner)
    {
        auto* value = static_cast<tText*>(tText::New(&m_pool.pool, owner));
        value->m_text = text;
        return value;
    }
    // A string-table value naming the only entry of a table of its own that holds text.
    gcStringTableValue* Entry(const std::u16string& text, cBase* owner)
    {
        const unsigned int low = 100 + m_tables++;
        gcStringTable* table = MakeTable(low, {{0x10000, text.c_str()}});
        auto* value = static_cast<gcStringTableValue*>(gcStringTableValue::New(&m_pool.pool, owner));
        value->m_selector.m_record.hTable = cHandleT<gcStringTable>(table);
        value->m_selector.m_record.stringId = cSubHandleT<gcString>(0x10000);
        return value;
    }

    unsigned int m_tables = 0;
};

TEST_F(gcStringValueTest, TextsCompareByTheirLowBytes)
{
    const std::u16string a255(255, u'a');
    struct Case
    {
        std::u16string first;
        std::u16string second;
        bool ignoreCase;
        bool equality;
        float expected;
    };
    const Case kCases[] = {
        {u"Hello", u"hello", true, true, 1.0f},
        {u"Hello", u"hello", false, true, 0.0f},
        {u"Hello", u"hello", false, false, -1.0f},
        {u"hello", u"Hello", false, false, 1.0f},
        {u"apple", u"Cherry", true, false, -2.0f},
        {u"b", u"", true, false, 98.0f},
        {u"", u"", true, false, 0.0f},
        // Only the low byte of a character counts, and a zero low byte ends the text.
        {u"\u0141", u"\u0041", false, true, 1.0f},
        {u"ab\u0100cd", u"ab", false, true, 1.0f},
        // Capitals fold to small letters only from A to Z.
        {u"\u00C0", u"\u00E0", true, true, 0.0f},
        // Only the first 255 characters take part.
        {a255 + u"x", a255 + u"y", false, true, 1.0f},
        {a255.substr(1) + u"x", a255.substr(1) + u"y", false, true, 0.0f},
        {std::u16string(5000, u'z'), std::u16string(300, u'z'), false, true, 1.0f},
    };
    // Texts held by the values and texts of string-table entries compare alike, in either place.
    tRun run;
    for (Kind first : {Kind::kHeld, Kind::kTable}) {
        for (Kind second : {Kind::kHeld, Kind::kTable}) {
            for (const Case& c : kCases) {
                SCOPED_TRACE(testing::Message() << c.first.size() << " vs " << c.second.size() << " ignore "
                                                << c.ignoreCase << " equality " << c.equality << " kinds "
                                                << static_cast<int>(first) << static_cast<int>(second));
                gcValStringCompare* compare =
                    Compare(c.first.c_str(), c.second.c_str(), c.ignoreCase, c.equality, first, second);
                EXPECT_EQ(compare->Evaluate(), c.expected);
                EXPECT_EQ(compare->Evaluate(), c.expected);
                delete compare;
            }
        }
    }
}

TEST_F(gcStringValueTest, EntryTextsCompareAsTheirNarrowCopiesAtEveryPlaceAndLength)
{
    // Entry texts are compared where they are held, many characters a step: every length around a step's
    // edge and the 255-character cut, a difference (of case, of high byte, a zero low byte) at each place,
    // give what narrowing both into 256-byte buffers and cStrCompare give.
    const auto expected = [](const std::u16string& a, const std::u16string& b, bool ignoreCase) {
        char na[gcValStringCompare::kNarrowSize];
        char nb[gcValStringCompare::kNarrowSize];
        cStrCopy(na, a.c_str(), gcValStringCompare::kNarrowSize);
        cStrCopy(nb, b.c_str(), gcValStringCompare::kNarrowSize);
        return static_cast<float>(cStrCompare(na, nb, ignoreCase));
    };
    const char16_t kChanges[] = {u'Q', u'q', u'\u00D1', u'\u0151', u'\u0100', u'[', u'@'};
    std::vector<int> lengths;
    for (int n = 0; n <= 50; ++n) {
        lengths.push_back(n);
    }
    for (int n : {239, 240, 241, 254, 255, 256, 257, 300}) {
        lengths.push_back(n);
    }
    tRun run;
    gcValStringCompare* compare = Compare(u"x", u"x", true, false, Kind::kTable, Kind::kTable);
    gcString* const texts[] = {
        static_cast<const gcStringTableValue*>(static_cast<gcStringValue*>(compare->m_pFirst))
            ->m_selector.m_record.GetTable()
            ->GetString(0),
        static_cast<const gcStringTableValue*>(static_cast<gcStringValue*>(compare->m_pSecond))
            ->m_selector.m_record.GetTable()
            ->GetString(0),
    };
    for (int length : lengths) {
        std::u16string base;
        for (int i = 0; i < length; ++i) {
            base.push_back(static_cast<char16_t>((i % 3 == 0 ? u'A' : u'k') + i % 11));
        }
        std::vector<std::pair<std::u16string, std::u16string>> pairs{{base, base}, {base, base + u"z"}};
        for (int at : {0, 1, 15, 16, 17, 31, 32, length / 2, length - 1}) {
            if (at < 0 || at >= length) {
                continue;
            }
            const auto with = [&base, at](char16_t c) {
                std::u16string other = base;
                other[static_cast<std::size_t>(at)] = c;
                return other;
            };
            for (char16_t change : kChanges) {
                pairs.emplace_back(base, with(change));
                pairs.emplace_back(with(change), base);
            }
            // The edges of folding: Z and z meet, @ and `, [ and { do not.
            pairs.emplace_back(with(u'Z'), with(u'z'));
            pairs.emplace_back(with(u'@'), with(u'`'));
            pairs.emplace_back(with(u'['), with(u'{'));
        }
        for (const auto& [a, b] : pairs) {
            ASSERT_TRUE(texts[0]->SetText(a.c_str()));
            ASSERT_TRUE(texts[1]->SetText(b.c_str()));
            for (bool ignoreCase : {true, false}) {
                SCOPED_TRACE(testing::Message() << "length " << length << " ignore " << ignoreCase);
                compare->m_bIgnoreCase = ignoreCase;
                EXPECT_EQ(compare->Evaluate(), expected(a, b, ignoreCase));
            }
        }
    }
    delete compare;
}

namespace {

// Runs m_effect whenever it is evaluated; gives 0. Made by code only (its type is gcValue's).
class tSideEffect : public gcValue
{
public:
    explicit tSideEffect(cBase* owner) : gcValue(owner) {}
    float Evaluate() const override
    {
        m_effect();
        return 0.0f;
    }
    void AssignCopy(const cBase*) override {}

    std::function<void()> m_effect;
};

} // namespace

TEST_F(gcStringValueTest, TheFirstTextIsTakenBeforeTheSecondIsAsked)
{
    // The second text's index runs something that rewrites or removes the first text's entry: the first
    // text compared is the one it had when it was asked.
    struct Case
    {
        const char* what;
        std::function<void(gcStringTable*)> effect;
    };
    const Case kCases[] = {
        {"rewritten longer", [](gcStringTable* t) { t->Set(0, u"a much longer text than before"); }},
        {"rewritten shorter", [](gcStringTable* t) { t->Set(0, u"x"); }},
        {"removed", [](gcStringTable* t) { t->Set(0, u""); }},
    };
    tRun run;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcValStringCompare* compare =
            Compare(u"Frozen Lantern", u"frozen lantern", true, true, Kind::kTable, Kind::kTable);
        auto* first = static_cast<gcStringTableValue*>(static_cast<gcStringValue*>(compare->m_pFirst));
        auto* second = static_cast<gcStringTableValue*>(static_cast<gcStringValue*>(compare->m_pSecond));
        gcStringTable* table = first->m_selector.m_record.GetTable();
        auto* index = new (&m_pool.pool) tSideEffect(&second->m_selector);
        index->m_effect = [&] { c.effect(table); };
        second->m_selector.m_offset.Set(index);
        EXPECT_EQ(compare->Evaluate(), 1.0f);
        delete compare;
    }
}

TEST_F(gcStringValueTest, EmptySlotsAndSilentTextsAreEmptyTexts)
{
    for (bool equality : {true, false}) {
        gcValStringCompare* both = Compare(nullptr, nullptr, true, equality);
        EXPECT_EQ(both->Evaluate(), equality ? 1.0f : 0.0f);
        delete both;
    }
    gcValStringCompare* one = Compare(u"", nullptr);
    static_cast<tText*>(static_cast<gcStringValue*>(one->m_pFirst))->m_bSilent = true;
    EXPECT_EQ(one->Evaluate(), 1.0f);
    gcValStringCompare* other = Compare(nullptr, u"x", true, false);
    EXPECT_EQ(other->Evaluate(), -120.0f);
    delete one;
    delete other;
}

TEST_F(gcStringValueTest, RecordsOfBothVersionsHoldTheirTexts)
{
    gcStringTable* table = MakeTable(1, {{0x10000, u"Hello"}, {0x20001, u"hello"}});
    ASSERT_NE(table, nullptr);
    const auto text = [](uint32_t sub) {
        return [=](ChunkFileWriter& w) {
            sw::StringTableValueData data;
            data.table = TableRef(1);
            data.entry = sub;
            sw::WriteStringTableValue(w, data);
        };
    };
    tRun run;
    struct Case
    {
        uint32_t version;
        bool ignoreCase;
        bool equality;
        float expected;
    };
    // Version 1 has no equality flag: it compares for equality.
    const Case kCases[] = {{2, true, true, 1.0f}, {2, false, false, -1.0f}, {1, false, false, 0.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        cBase* made = nullptr;
        ASSERT_TRUE(ReadObject(
            sw::ValStringCompareObject(text(0x10000), text(0x20001), c.ignoreCase, c.equality, c.version), made));
        auto* compare = dcast<gcValStringCompare*>(made);
        ASSERT_NE(compare, nullptr);
        EXPECT_EQ(compare->Evaluate(), c.expected);
        delete made;
    }
}

TEST_F(gcStringValueTest, AnIndexIsTheSlotWhileTheTableIsLoaded)
{
    std::vector<Slot> slots(8, Slot{0, nullptr});
    slots[0] = {0x10000, u"A"};
    slots[7] = {0x00450007u, u"H"};
    gcStringTable* table = MakeTable(3, slots);
    cBase* made = nullptr;
    ASSERT_TRUE(ReadObject(sw::ValStringIndexObject(TableRef(3), 0x00450007u), made));
    auto* index = dcast<gcValStringIndex*>(made);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->Evaluate(), 7.0f);
    tVisits visits;
    index->VisitReferences(0x2000, nullptr, tNoteVisit, &visits, 1);
    // The value, then the table (which goes on with its entries).
    ASSERT_GE(visits.size(), 2u);
    EXPECT_EQ(visits[1].second, table);

    // A table whose file failed to load (or a placeholder not loaded yet) has no slots to count.
    table->AddFlags(cObject::kFlagNotLoaded);
    EXPECT_EQ(index->Evaluate(), 0.0f);
    table->ClearFlags(cObject::kFlagNotLoaded);
    EXPECT_EQ(index->Evaluate(), 7.0f);

    // The slot is not looked at: it stays 7.0 after its entry went.
    delete table->m_strings[7];
    table->m_strings[7] = nullptr;
    EXPECT_EQ(index->Evaluate(), 7.0f);

    // A handle that no longer names the table gives 0.0, as does the empty reference.
    index->m_entry = gcStringValue::gcStringEntry(
        cHandleT<gcStringTable>(cHandle(table->GetHandle().GetWord() + 0x20000u)), index->m_entry.GetSubHandle());
    EXPECT_EQ(index->Evaluate(), 0.0f);
    delete made;

    made = nullptr;
    ASSERT_TRUE(ReadObject(sw::ValStringIndexObject({}, 7), made));
    EXPECT_EQ(static_cast<gcValue*>(made)->Evaluate(), 0.0f);
    delete made;
}

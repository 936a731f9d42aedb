// Categories, relationship lookups and the relationship slots that script actions hold.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/relationships/gcEntityRelationship.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/EntityWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using EntryRef = gcEntity::EntryRef;

// A running event whose initiator is the given object, for as long as it lives.
struct tScriptRun
{
    // The constructor links the new item to the one already current and then makes it current, so
    // runs nest like a stack. The item points at this object's own params and data, which
    // therefore have to live as long as the run.
    explicit tScriptRun(cBase* initiator)
    {
        params.pObject[0] = initiator;
        item.pPrev = gcEvent::gcStack::s_pCurStackItem;
        item.pParams = &params;
        item.pStackData = &data;
        gcEvent::gcStack::s_pCurStackItem = &item;
    }
    // Popping restores whatever was current before, which is right only if nested runs end in
    // reverse order of their start.
    ~tScriptRun() { gcEvent::gcStack::s_pCurStackItem = item.pPrev; }
    // A copy's item would still point into the source object, and both destructors would write the
    // current-item pointer.
    tScriptRun(const tScriptRun&) = delete;
    tScriptRun& operator=(const tScriptRun&) = delete;

    gcEventParams params;
    gcEventStackData data;
    gcEvent::gcStackItem item{};
};

// The entry selector a relationship record opens with: entry 2 of an indexed enumeration, by handle,
// with no index expression.
void WriteEntrySelector(snowtools::ChunkFileWriter& w)
{
    w.BeginBlock(5);
    w.BeginBlock(1);
    w.U8(1);
    w.U8(0);
    snowtools::WriteEntityRef(w, snowtools::EntityRef{});
    // The index is packed into the same word as the tag. The read test expects this word to come
    // back as index 2.
    w.U32(gcEnumeration::kIndexedTag | 2);
    w.EndBlock();
    w.BeginBlock(1); // no index expression
    w.NoObject();
    w.EndBlock();
    w.EndBlock();
}

// One relationship of each kind; which picks the entity's (0) or the template's (1).
struct tEitherRelationship
{
    // Any value of which other than 0 goes to the template's relationship. The file must stand at
    // the start of the slot's block.
    bool Read(int which, cFile& file, cMemPool* pool)
    {
        return which == 0 ? entity.Read(file, pool) : tmpl.Read(file, pool);
    }
    gcEntityRelationship entity{nullptr};
    gcEntityTemplateRelationship tmpl{nullptr};
};

// Fixture with one template holding a single relationship set, keyed by the three entries of
// m_links. m_kinds is a second enumeration that keys no set, and the targets are what entries
// relate to. Entities and registered objects are kept in separate lists because they are torn down
// differently.
class gcEntityRelationshipTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        // These statics outlive a single test, so each test starts by putting them back to zero.
        gcEntity::s_nActiveEntities = 0;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;

        m_kinds = Keep(new (&m_pool) gcEnumeration(nullptr));
        m_kinds->nFlags = gcEnumeration::kFlagIndexed;
        m_kinds->nCount = 4;
        m_links = Keep(new (&m_pool) gcEnumeration(nullptr));
        m_links->nFlags = gcEnumeration::kFlagIndexed;
        m_links->nCount = 3;
        for (int i = 0; i < 3; ++i) {
            // The targets are enumerations themselves, which is why the slot tests ask for
            // gcEnumeration::Type() when they expect a target back.
            m_targets[i] = Keep(new (&m_pool) gcEnumeration(nullptr));
        }

        m_tmpl = Keep(new (&m_pool) gcEntityTemplate(nullptr));
        m_tmpl->m_nTemplateFlags = gcEntityTemplate::kFlagKeepRelationships;
        // The keys go in before Reset. The tables are indexed right after it with no sizing here,
        // so they depend on the keys already being present.
        m_tmpl->m_relationshipSetKeys.SetSize(1, cHandleT<gcEnumeration>());
        m_tmpl->m_relationshipSetKeys[0] = cHandleT<gcEnumeration>(m_links);
        m_tmpl->Reset(&m_pool, false);
        // Entry 0 relates to target 0, entry 1 to target 1, entry 2 to nothing.
        m_tmpl->m_relationshipTables[0][0] = cHandle(m_targets[0]);
        m_tmpl->m_relationshipTables[0][1] = cHandle(m_targets[1]);
    }
    void TearDown() override
    {
        // Entities go first because they refer to the template. Both lists run backwards, so the
        // template also goes before the enumerations its handles name.
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            delete *it;
        }
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            // Unregistering comes before the delete, so the manager is not left with an entry for
            // freed memory.
            cManager::Remove(*it);
            delete *it;
        }
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
    }

    // Registers the object with the manager, so that handles to it resolve, and records it for
    // TearDown. EXPECT is used because the ASSERT macros need a function returning void.
    template <class T> T* Keep(T* object)
    {
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }
    // Builds an entity on the shared template, which is set before Reset. Tests may still edit
    // m_tmpl afterwards and the entity sees the change. It is not registered through Keep, so
    // TearDown only deletes it.
    gcEntity* MakeEntity()
    {
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetTemplate(m_tmpl);
        e->Reset(&m_pool, false);
        m_entities.push_back(e);
        return e;
    }
    EntryRef Kind(int i) const { return m_kinds->Get(i); }
    EntryRef Link(int i) const { return m_links->Get(i); }

    cDynamicMemPool m_pool{"RelationshipTest", 0x100000, 0};
    gcEnumeration* m_kinds = nullptr;
    gcEnumeration* m_links = nullptr;
    gcEnumeration* m_targets[3] = {};
    gcEntityTemplate* m_tmpl = nullptr;
    std::vector<cObject*> m_objects;
    std::vector<gcEntity*> m_entities;
};

// Both queries work from the number of template entries found in the list: "any" needs at least
// one, "all" needs at least as many as are listed. Duplicates count on both sides, so a template
// of A, A passes "all" for A, B (2 against 2) but fails for A, A, A (2 against 3).
TEST_F(gcEntityRelationshipTest, CategoryTestsCountTheTemplatesMatchingEntries)
{
    m_tmpl->m_categories.SetSize(2, EntryRef());
    m_tmpl->m_categories[0] = Kind(0);
    m_tmpl->m_categories[1] = Kind(0);
    gcEntity* e = MakeEntity();

    struct Case
    {
        std::vector<EntryRef> listed;
        bool any;
        bool all;
    };
    const Case cases[] = {
        {{Kind(0), Kind(1)}, true, true},           // A, B against A, A: both template entries match
        {{Kind(1)}, false, false},                  //
        {{Kind(2), Kind(0)}, true, true},           //
        {{Kind(0), Kind(0), Kind(0)}, true, false}, // three listed, only two template entries
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.listed.size());
        EXPECT_EQ(e->HasAnyCategory(n, c.listed.data()), c.any) << n;
        EXPECT_EQ(e->HasAllCategories(n, c.listed.data()), c.all) << n;
    }
    // A template listing A once: A, A is not all of it.
    m_tmpl->m_categories.SetSize(1, EntryRef());
    // One matching template entry against two listed gives 1 < 2, so "all" says no.
    const EntryRef twice[] = {Kind(0), Kind(0)};
    EXPECT_FALSE(e->HasAllCategories(2, twice));
    // An empty list answers no even for "all", unlike the usual rule that a condition on nothing
    // holds.
    EXPECT_FALSE(e->HasAllCategories(0, twice));
    EXPECT_FALSE(e->HasAnyCategory(0, twice));

    EXPECT_TRUE(e->HasCategory(Kind(0)));
    EXPECT_FALSE(e->HasCategory(Kind(1)));
    // An entry outside its enumeration is never a category, even when listed.
    const EntryRef outside(cHandleT<gcEnumeration>(m_kinds), gcEnumeration::SubHandle(gcEnumeration::kIndexedTag | 9));
    // The template now lists the very entry asked for, so comparing alone would say yes. m_kinds
    // has 4 entries, so valid indices are 0 to 3 and 9 is refused.
    m_tmpl->m_categories[0] = outside;
    EXPECT_FALSE(e->HasCategory(outside));

    // Without a template every query answers no.
    e->SetTemplate(nullptr);
    EXPECT_FALSE(e->HasAnyCategory(1, twice));
    EXPECT_FALSE(e->HasCategory(Kind(0)));
    // Both start at 5 so that the -1 below proves the lookup wrote them.
    int set = 5;
    int index = 5;
    e->FindRelationshipSet(Link(0), false, &set, &index);
    EXPECT_EQ(set, -1);
    EXPECT_EQ(index, -1);
}

TEST_F(gcEntityRelationshipTest, LookupsPreferResolvingOverridesAndStayInsideTheRows)
{
    gcEntity* e = MakeEntity();
    int set = -1;
    int index = -1;
    // The set is the position of the entry's enumeration among the template's set keys, here 0,
    // and the index is the entry's place in that enumeration, here 1.
    e->FindRelationshipSet(Link(1), false, &set, &index);
    EXPECT_EQ(set, 0);
    EXPECT_EQ(index, 1);
    // set and index still hold 0 and 1 from the lookup above, so a miss has to overwrite them.
    e->FindRelationshipSet(Kind(1), false, &set, &index);
    EXPECT_EQ(set, -1) << "no set keyed by that enumeration";
    EXPECT_EQ(index, -1);

    EXPECT_EQ(e->GetRelationship(0, 0), m_targets[0]);
    EXPECT_EQ(e->GetRelationship(0, 2), nullptr);
    EXPECT_EQ(e->GetRelationship(0, 3), nullptr) << "an index equal to the row length reads nothing";
    // There is one set, so 1 is the first set number past the end.
    EXPECT_EQ(e->GetRelationship(1, 0), nullptr);
    EXPECT_EQ(e->GetRelationship(-1, 0), nullptr);

    // An override shows; cleared back to 0, the template's entry shows again.
    e->GetRelationshipTable()[0][0] = cHandle(m_targets[2]);
    EXPECT_EQ(e->GetRelationship(0, 0), m_targets[2]);
    cObject* out[4] = {};
    // The result is the number of entries copied, not of those that relate to something: room for
    // 4 and a row of 3 gives 3, with the empty last entry stored as null. Entry 0 comes from the
    // override and entry 1 from the template.
    EXPECT_EQ(e->GetRelationships(cHandleT<gcEnumeration>(m_links), 4, out), 3);
    EXPECT_EQ(out[0], m_targets[2]);
    EXPECT_EQ(out[1], m_targets[1]);
    EXPECT_EQ(out[2], nullptr);
    // Room for one entry limits the copy to one. Asked directly, the template still gives its own
    // target, not the entity's override.
    EXPECT_EQ(m_tmpl->GetRelationships(cHandleT<gcEnumeration>(m_links), 1, out), 1);
    EXPECT_EQ(out[0], m_targets[0]);
    e->GetRelationshipTable()[0][0] = cHandle();
    EXPECT_EQ(e->GetRelationship(0, 0), m_targets[0]);
    EXPECT_TRUE(e->HasRelationshipSet(cHandleT<gcEnumeration>(m_links)));
    EXPECT_FALSE(e->HasRelationshipSet(cHandleT<gcEnumeration>(m_kinds)));
}

TEST_F(gcEntityRelationshipTest, EntitySlotGetsAndSetsOnlyWhereThisMachineControls)
{
    gcEntity* e = MakeEntity();
    gcEntityRelationship slot(nullptr);
    // Only the entry is chosen here. The entity selector keeps its defaults, which lead to the
    // initiator of the run below.
    slot.m_entry.m_record.fixedEntry = Link(1);
    tScriptRun run(e);

    EXPECT_EQ(slot.Get(false, gcEnumeration::Type()), m_targets[1]);
    EXPECT_EQ(slot.Get(false, gcEntity::Type()), nullptr) << "another class reads nothing";
    EXPECT_EQ(slot.Get(false, nullptr), nullptr);

    // Set writes the entity's own row, which Get consults before the template's. Setting null
    // empties that row, so the template's target shows through again.
    slot.Set(m_targets[2]);
    EXPECT_EQ(slot.Get(false, gcEnumeration::Type()), m_targets[2]);
    EXPECT_EQ(m_tmpl->GetRelationship(0, 1), m_targets[1]) << "the template is never changed";
    slot.Set(nullptr);
    EXPECT_EQ(slot.Get(false, gcEnumeration::Type()), m_targets[1]);

    // A remote entity (owned by client 1, this machine client 2) keeps its relationships.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_nServerClientId = 2;
    e->SetNetClientId(1);
    // ASSERT stops the test here, since the check after Set means nothing if the entity counts as
    // local.
    ASSERT_FALSE(e->IsLocallyControlled());
    slot.Set(m_targets[0]);
    // The entity's own row is read directly. Get would show the template's target for an empty row
    // and hide the difference between empty and overridden.
    EXPECT_EQ(e->GetRelationshipTable()[0][1], cHandle());

    // An entry outside the enumeration, or a selector of kind 0, relates to nothing.
    gcNetGame::s_nFlags = 0;
    slot.m_entry.m_record.fixedEntry =
        EntryRef(cHandleT<gcEnumeration>(m_links), gcEnumeration::SubHandle(gcEnumeration::kIndexedTag | 7));
    // m_links has 3 entries, so index 7 names none. Set has to cope with such an entry as well as
    // Get.
    slot.Set(m_targets[0]);
    EXPECT_EQ(slot.Get(false, gcEnumeration::Type()), nullptr);
    // A valid entry is put back first, so the null below is due to the selector's kind alone.
    slot.m_entry.m_record.fixedEntry = Link(0);
    slot.m_entry.m_record.nKind = gcDesiredEnumerationEntryHelper::kNone;
    EXPECT_EQ(slot.Get(false, gcEnumeration::Type()), nullptr);
}

TEST_F(gcEntityRelationshipTest, TemplateSlotReadsTheTemplateAndSetChangesNothing)
{
    gcEntityTemplateRelationship slot(nullptr);
    slot.m_entry.m_record.fixedEntry = Link(0);
    slot.m_hTemplate = cHandle(m_tmpl);
    // The template and the entry are both valid here. What is lacking is a current item on the
    // event stack.
    EXPECT_EQ(slot.Get(false, gcEnumeration::Type()), nullptr) << "nothing resolves outside a script run";

    // A null initiator is enough, because this slot names its template by handle instead of
    // finding it through the event.
    tScriptRun run(nullptr);
    EXPECT_EQ(slot.Get(false, gcEnumeration::Type()), m_targets[0]);
    slot.Set(m_targets[2]);
    EXPECT_EQ(m_tmpl->GetRelationship(0, 0), m_targets[0]);
    // A handle naming an object that is not a template gives nothing.
    slot.m_hTemplate = cHandle(m_targets[1]);
    // The handle does resolve, to a registered enumeration, so it is the object's class that rules
    // it out.
    EXPECT_EQ(slot.Get(false, gcEnumeration::Type()), nullptr);

    // Copies carry the selector and the handle.
    gcEntityTemplateRelationship copy(nullptr);
    slot.m_hTemplate = cHandle(m_tmpl);
    copy.AssignCopy(&slot);
    EXPECT_EQ(copy.m_hTemplate, slot.m_hTemplate);
    EXPECT_EQ(copy.m_entry.m_record.fixedEntry, slot.m_entry.m_record.fixedEntry);
    EXPECT_EQ(copy.Get(false, gcEnumeration::Type()), m_targets[0]);
}

// The slot's block holds the base's block, with the entry selector, and then the slot's own
// record. Only outer version 1 around base version 2 is accepted. A refused read must still leave
// the file usable for whatever follows.
TEST_F(gcEntityRelationshipTest, ReadTakesVersionOneAroundTheBaseOfVersionTwo)
{
    struct Case
    {
        uint32_t outer;
        uint32_t base;
        bool ok;
        // Words of a later layout after the own record's fields and after the own record.
        bool more = false;
    };
    for (const Case c : {Case{1, 2, true}, Case{2, 2, false}, Case{1, 1, false}, Case{1, 2, true, true}}) {
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE(testing::Message() << c.outer << "/" << c.base << " " << which);
            snowtools::ChunkFileWriter w;
            w.BeginFile();
            w.BeginBlock(c.outer);
            w.BeginBlock(c.base);
            WriteEntrySelector(w);
            w.EndBlock();
            w.BeginBlock(1);
            if (which == 0) {
                // The three bytes come back as kHandle, kParent and kOriginator, in that order.
                // The template's record has a single 32-bit kind in their place, where 3 comes
                // back as kParticipant2.
                w.U8(9);
                w.U8(1);
                w.U8(2);
            } else {
                w.S32(3);
            }
            snowtools::WriteEntityRef(w, snowtools::EntityRef{});
            if (c.more) {
                // One unknown word sits inside the own record and another after it, so the reader
                // has to skip to the end of both blocks and not just stop after the last field it
                // knows.
                w.U32(0xA5A5A5A5u);
            }
            w.EndBlock();
            if (c.more) {
                w.U32(0x5A5A5A5Au);
            }
            w.EndBlock();
            // Taken once the slot's block is closed but before the file is finished, so it marks
            // where a reader of the slot should stop.
            const std::size_t end = w.Position();
            w.EndFile();

            cFile file;
            ASSERT_TRUE(file.Open(Put("Scripts/rel.dat", w).c_str()));
            tEitherRelationship read;
            bool ok = false;
            {
                // The inner scope ends this block before the file it refers to is closed.
                cReadBlock outer(file, 1);
                ok = read.Read(which, file, &m_pool);
                // This bound leaves four bytes of slack and applies to refused records too. An
                // accepted one must also meet the exact check below.
                EXPECT_GE(file.GetCurrentPos() + 4u, static_cast<unsigned int>(end)) << "the file stays in step";
                if (c.ok) {
                    EXPECT_EQ(file.GetCurrentPos(), static_cast<unsigned int>(end)) << "a read ends at its block's end";
                }
            }
            file.Close(true);
            EXPECT_EQ(ok, c.ok);
            if (!c.ok) {
                continue;
            }
            const gcEntityRelationship& entity = read.entity;
            const gcEntityTemplateRelationship& tmpl = read.tmpl;
            // Both kinds share a base, so the selector check is written once. The cast gives the
            // two branches a common type.
            const gcObjectRelationship& base = which == 0 ? static_cast<const gcObjectRelationship&>(entity) : tmpl;
            EXPECT_EQ(base.m_entry.m_record.fixedEntry.GetSubHandle().GetIndex(), 2);
            if (which == 0) {
                EXPECT_EQ(entity.m_record.nPrimary, gcDesiredEntityHelper::kHandle);
                EXPECT_EQ(entity.m_record.nRelationship1, gcDesiredEntityHelper::kParent);
                EXPECT_EQ(entity.m_record.nRelationship2, gcDesiredEntityHelper::kOriginator);
            } else {
                EXPECT_EQ(tmpl.m_nPrimary, gcDesiredObjectHelper::kParticipant2);
            }
        }
    }
}

// The slot sits inside a holder with a field right after it. Whether the slot's read succeeds or
// fails, the holder must be able to read that field next.
TEST_F(gcEntityRelationshipTest, ADamagedSelectorRecordCostsOnlyTheSlotAndTheHolderReadsOnInStep)
{
    // The selector record (three bytes or a kind, then a handle) with extra trailing bytes a newer writer
    // might add, or claiming 64 bytes more than it holds (into what follows the slot).
    struct Case
    {
        bool extra;
        uint32_t claims;
        bool ok;
    };
    for (const Case c : {Case{true, 0, true}, Case{false, 64, false}}) {
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE(testing::Message() << c.extra << "/" << c.claims << " " << which);
            snowtools::ChunkFileWriter w;
            w.BeginFile();
            w.BeginBlock(1); // the holder
            w.BeginBlock(1);
            w.BeginBlock(2);
            WriteEntrySelector(w);
            w.EndBlock();
            // Written as a callable so that the same record can go out plainly or through the
            // helper that overstates its size.
            auto selector = [&](snowtools::ChunkFileWriter& out) {
                out.BeginBlock(1);
                if (which == 0) {
                    out.U8(1);
                    out.U8(0);
                    out.U8(0);
                } else {
                    out.S32(3);
                }
                snowtools::WriteEntityRef(out, snowtools::EntityRef{});
                if (c.extra) {
                    out.U32(0xDEADBEEFu);
                    out.U32(0xDEADBEEFu);
                }
                out.EndBlock();
            };
            if (c.claims != 0) {
                snowtools::WriteClaimingMore(w, selector, c.claims);
            } else {
                selector(w);
            }
            w.EndBlock();
            w.U32(0x1234ABCDu); // the holder's next field
            // The padding keeps the false claim inside the holder: 64 bytes past the record's end
            // fall within the 4-byte field and these 80 bytes. The record therefore overruns its
            // slot but not the holder.
            w.Zeros(80);
            w.EndBlock();
            w.EndFile();

            cFile file;
            ASSERT_TRUE(file.Open(Put("Scripts/rel.dat", w).c_str()));
            tEitherRelationship read;
            bool ok = false;
            // Starting from 0 means a read that fetched nothing cannot pass for the marker.
            uint32_t next = 0;
            {
                cReadBlock outer(file, 1);
                cReadBlock holder(file, 1);
                ok = read.Read(which, file, &m_pool);
                // Read whatever ok says, since a damaged slot must not shift the holder's next
                // field.
                file.Read(next);
                // Passes over the padding, which nothing here reads, before the blocks close in
                // reverse order.
                holder.Skip();
            }
            file.Close(true);
            EXPECT_EQ(ok, c.ok);
            EXPECT_EQ(next, 0x1234ABCDu) << "the file stands at the slot's end";
        }
    }
}

} // namespace

#include "core/objects/cManager.h"
#include "core/objects/cType.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/content/gcTimer.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcGameTypes.h"
#include "game/core/tests/VisitCountingObject.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredUIWidget.h"
#include "game/script/tests/SelectorTestSupport.h"
#include "game/ui/dialogs/gcUIDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Primary = gcDesiredObjectHelper::gcPrimary;
using snowtools::ChunkFileWriter;

// A managed object that notes how often its references were visited.
class tVisitCounter : public tVisitCountingObject
{
    SNOW_TYPE(tVisitCounter)
public:
    explicit tVisitCounter(cBase* owner) : tVisitCountingObject(owner) {}
};

// A typed selector's record: outer block { base record, record block { primary, handle } }.
tWrite::Body TypedRecord(uint32_t version, uint32_t primary, uint32_t recordVersion = 3, uint32_t baseVersion = 1)
{
    return [=](ChunkFileWriter& w) {
        w.BeginBlock(version);
        sWrite::Base(w, tWrite::None(), baseVersion);
        w.BeginBlock(recordVersion);
        w.U32(primary);
        dWrite::WriteRef(w, dWrite::Ref{});
        w.EndBlock();
        w.EndBlock();
    };
}

// The same record with words of a later layout after the record block's fields and after the
// record block inside the outer one.
tWrite::Body TypedRecordWithMore(uint32_t version, uint32_t primary, uint32_t recordVersion)
{
    return [=](ChunkFileWriter& w) {
        w.BeginBlock(version);
        sWrite::Base(w, tWrite::None());
        w.BeginBlock(recordVersion);
        w.U32(primary);
        dWrite::WriteRef(w, dWrite::Ref{});
        w.U32(0xA5A5A5A5u);
        w.EndBlock();
        w.U32(0x5A5A5A5Au);
        w.U32(0x5A5A5A5Au);
        w.EndBlock();
    };
}

// One member of the family, as the table of members gives it.
struct Member
{
    const char* name;
    unsigned int id;
    unsigned int version;
    int initial;
    unsigned int targetId;
    cNewFunc create;
    // The record's kind of a selector of this member.
    int (*primary)(const cBase*);
};

template <class X>
Member Row(const char* name, unsigned int id, unsigned int version, int initial, unsigned int targetId)
{
    return {name, id, version, initial, targetId, &X::New, [](const cBase* selector) {
                return static_cast<int>(static_cast<const X*>(selector)->m_record.nPrimary);
            }};
}

const Member kMembers[] = {
    Row<gcDesiredPath>("gcDesiredPath", 319, 1, 7, 24),
    Row<gcDesiredPoint>("gcDesiredPoint", 333, 1, 7, 67),
    Row<gcDesiredSoundData>("gcDesiredSoundData", 508, 1, 7, 38),
    Row<gcDesiredSprite>("gcDesiredSprite", 366, 1, 7, 61),
    Row<gcDesiredStringTable>("gcDesiredStringTable", 464, 1, 1, 284),
    Row<gcDesiredTableTemplate>("gcDesiredTableTemplate", 235, 1, 1, 534),
    Row<gcDesiredTimer>("gcDesiredTimer", 303, 2, 1, 221),
    Row<gcDesiredTrigger>("gcDesiredTrigger", 302, 2, 1, 155),
    Row<gcDesiredSkin>("gcDesiredSkin", 530, 2, 1, 69),
    Row<gcDesiredPortal>("gcDesiredPortal", 549, 1, 7, 542),
    Row<gcDesiredCustomAnimation>("gcDesiredCustomAnimation", 511, 2, 7, 406),
    Row<gcDesiredCustomAttack>("gcDesiredCustomAttack", 463, 2, 7, 461),
    Row<gcDesiredUIDialog>("gcDesiredUIDialog", 365, 1, 1, 129),
};

} // namespace

SNOW_DEFINE_TYPE(tVisitCounter, cObject, 718)

class gcDesiredObjectTTest : public SelectorTest
{
protected:
    // object, made in the test's pool by the caller, given a handle; deleted at the end of the test.
    template <class T> T* Keep(T* object)
    {
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }
    template <class T> T* Managed() { return Keep(new (&m_pool.pool) T(nullptr)); }

    bool ReadSelector(cBase& selector, const tWrite::Body& record)
    {
        bool ok = false;
        ReadBack(record, [&](cReadBlock&, cFile& file) { ok = selector.Read(file, &m_pool.pool); });
        return ok;
    }

    static std::string Text(const gcDesiredObject& selector, const char* before = "")
    {
        char buffer[128] = {};
        std::strcpy(buffer, before);
        selector.GetText(buffer, sizeof(buffer));
        return buffer;
    }
};

TEST_F(gcDesiredObjectTTest, EveryMemberHasItsIdVersionInitialKindAndClass)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        // Registered with its creation function under gcDesiredObject, as the game's table gives it.
        const cType* type = cType::FromId(static_cast<int>(m.id));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetTypeId(), m.id);
        EXPECT_EQ(type->GetParentType(), gcDesiredObject::Type());
        EXPECT_NE(type->GetNewFunc(), nullptr);
        ASSERT_NE(gcGameTypes::GetRow(m.id), nullptr);
        EXPECT_EQ(gcGameTypes::GetRow(m.id)->getNewFunc(), m.create);

        auto* selector = static_cast<gcDesiredObject*>(m.create(&m_pool.pool, nullptr));
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->GetType(), type);
        EXPECT_EQ(selector->GetRelationship(), nullptr);
        EXPECT_EQ(m.primary(selector), m.initial);
        ASSERT_NE(selector->GetDesiredType(), nullptr);
        EXPECT_EQ(selector->GetDesiredType()->GetTypeId(), m.targetId);

        // Exactly the member's version is read; the record block's version is not checked.
        const unsigned int refused = m.version == 1 ? 2 : 1;
        EXPECT_FALSE(ReadSelector(*selector, TypedRecord(refused, 5)));
        EXPECT_EQ(m.primary(selector), m.initial) << "a refused record changes nothing";
        EXPECT_FALSE(ReadSelector(*selector, TypedRecord(m.version, 5, 3, 2))) << "a base record of version 2";
        EXPECT_EQ(m.primary(selector), m.initial);
        EXPECT_TRUE(ReadSelector(*selector, TypedRecord(m.version, 5)));
        EXPECT_EQ(m.primary(selector), 5);
        EXPECT_TRUE(ReadSelector(*selector, TypedRecord(m.version, 16, 99)));
        EXPECT_EQ(m.primary(selector), 16);
        delete selector;
    }
}

TEST_F(gcDesiredObjectTTest, EveryMemberEndsAtItsOwnBlockEndWhateverItsBlocksHoldMore)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        auto* selector = static_cast<gcDesiredObject*>(m.create(&m_pool.pool, nullptr));
        ASSERT_NE(selector, nullptr);
        // ReadSelector checks that the file is left at the end of the outer block.
        EXPECT_TRUE(ReadSelector(*selector, TypedRecordWithMore(m.version, 5, 4)));
        EXPECT_EQ(m.primary(selector), 5);
        delete selector;
    }
}

TEST_F(gcDesiredObjectTTest, ADamagedRecordBlockCostsOnlyTheSelector)
{
    // The record block with trailing bytes a newer writer might add reads; one claiming more than the
    // selector's block holds fails it. Either way the file is left at the selector's own end.
    for (const bool claims : {false, true}) {
        for (const Member& m : kMembers) {
            SCOPED_TRACE(testing::Message() << m.name << (claims ? " claims more" : " trailing bytes"));
            auto* selector = static_cast<gcDesiredObject*>(m.create(&m_pool.pool, nullptr));
            ASSERT_NE(selector, nullptr);
            std::size_t selectorEnd = 0;
            const auto content = [&](ChunkFileWriter& w) {
                w.BeginBlock(m.version);
                sWrite::Base(w, tWrite::None(), 1);
                const auto record = [](ChunkFileWriter& out) {
                    out.BeginBlock(3);
                    out.U32(5);
                    dWrite::WriteRef(out, dWrite::Ref{});
                    out.U32(0xDEADBEEFu);
                    out.EndBlock();
                };
                if (claims) {
                    snowtools::WriteClaimingMore(w, record, 64);
                } else {
                    record(w);
                }
                w.EndBlock();
                selectorEnd = w.Position();
                w.Zeros(64);
            };
            bool ok = false;
            ReadBack(content, [&](cReadBlock&, cFile& file) {
                ok = selector->Read(file, &m_pool.pool);
                EXPECT_EQ(file.GetCurrentPos(), selectorEnd);
                for (int i = 0; i < 16; ++i) {
                    uint32_t zero = 0;
                    file.Read(zero);
                }
            });
            EXPECT_EQ(ok, !claims);
            delete selector;
        }
    }
}

TEST_F(gcDesiredObjectTTest, FreshSelectorsResolveByTheirInitialKind)
{
    tRun run;
    gcTimer* timer = Managed<gcTimer>();
    ePoint* point = Managed<ePoint>();

    auto* pointSelector = Make<gcDesiredPoint>();
    EXPECT_EQ(pointSelector->Get(false), nullptr);
    EXPECT_EQ(Text(*pointSelector), "<none>");

    auto* timerSelector = Make<gcDesiredTimer>();
    run.params.pObject[0] = timer;
    EXPECT_EQ(timerSelector->Get(false), timer);
    EXPECT_EQ(timerSelector->GetObject(true), timer);
    EXPECT_EQ(Text(*timerSelector), "???");

    // An event object of another class is no timer or trigger.
    auto* triggerSelector = Make<gcDesiredTrigger>();
    run.params.pObject[0] = point;
    EXPECT_EQ(triggerSelector->Get(false), nullptr);
    EXPECT_EQ(timerSelector->Get(false), nullptr);

    // The fixed object by its name; an unnamed one as such.
    pointSelector->m_record.hObject = point->GetHandle();
    EXPECT_EQ(pointSelector->Get(false), point);
    EXPECT_EQ(Text(*pointSelector), "( Unnamed )");
    point->SetName("Lookout");
    EXPECT_EQ(Text(*pointSelector), "Lookout");
    // A handle to another class gives nothing, but still shows its object's name.
    pointSelector->m_record.hObject = timer->GetHandle();
    EXPECT_EQ(pointSelector->Get(false), nullptr);

    delete pointSelector;
    delete timerSelector;
    delete triggerSelector;
}

TEST_F(gcDesiredObjectTTest, NothingResolvesOutsideARunButARelationship)
{
    ePath* path = Managed<ePath>();
    auto* selector = Make<gcDesiredPath>();
    selector->m_record.hObject = path->GetHandle();
    EXPECT_EQ(selector->Get(false), nullptr);
    {
        tRun run;
        EXPECT_EQ(selector->Get(false), path);
    }

    // A relationship answers for itself, restricted to the selector's class, and the record is not
    // used; the text stays as it was.
    selector->SetRelationship(new (&m_pool.pool) tRelationship(selector));
    tRelationship::s_target = path;
    EXPECT_EQ(selector->Get(true), path);
    EXPECT_EQ(tRelationship::s_lastType, ePath::Type());
    EXPECT_TRUE(tRelationship::s_lastValidate);
    EXPECT_EQ(Text(*selector, "was"), "was");
    tRelationship::s_target = Managed<ePoint>();
    selector->m_record.nPrimary = gcDesiredObjectHelper::kHandle;
    tRun run;
    EXPECT_EQ(selector->Get(false), nullptr) << "the relationship's answer stands even with a record that resolves";
    delete selector;
}

TEST_F(gcDesiredObjectTTest, TheDialogSelectorResolvesThroughItsDialogRecord)
{
    tRun run;
    auto* dialog = Keep(new (&m_pool.pool) gcUIDialog(nullptr));
    auto* selector = Make<gcDesiredUIDialog>();
    run.params.pObject[0] = dialog;
    EXPECT_EQ(selector->Get(false), dialog);
    EXPECT_EQ(Text(*selector), "???");
    run.params.pObject[0] = Managed<ePoint>();
    EXPECT_EQ(selector->Get(false), nullptr);
    selector->m_record.nPrimary = gcDesiredObjectHelper::kHandle;
    selector->m_record.hObject = dialog->GetHandle();
    EXPECT_EQ(selector->Get(false), dialog);
    dialog->SetName("Pause");
    EXPECT_EQ(Text(*selector), "Pause");
    delete selector;
}

TEST_F(gcDesiredObjectTTest, AssignmentCopiesTheHandleWordAndOwnsItsRelationshipCopy)
{
    ePoint* point = Managed<ePoint>();
    auto* source = Make<gcDesiredPoint>();
    source->m_record.nPrimary = gcDesiredObjectHelper::kTempObject3;
    source->m_record.hObject = point->GetHandle();
    auto* relationship = new (&m_pool.pool) tRelationship(source);
    relationship->m_tag = 42;
    source->SetRelationship(relationship);
    const unsigned int word = source->m_record.hObject.GetWord();
    // The handle goes stale: the word is copied as it is, not resolved.
    Destroy(point);

    auto* target = Make<gcDesiredPoint>();
    target->SetRelationship(new (&m_pool.pool) tRelationship(target));
    const int live = tLive::s_count;
    *target = *source;
    EXPECT_EQ(tLive::s_count, live) << "the target's old relationship went, a copy came";
    EXPECT_EQ(target->m_record.nPrimary, gcDesiredObjectHelper::kTempObject3);
    EXPECT_EQ(target->m_record.hObject.GetWord(), word);
    auto* copied = dcast<tRelationship*>(target->GetRelationship());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, relationship);
    EXPECT_EQ(copied->m_tag, 42u);
    EXPECT_EQ(copied->GetOwner(), target);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copied), &m_pool.pool);

    // Self-assignment keeps everything; Copy gives the same as assignment.
    const gcDesiredPoint& same = *target;
    *target = same;
    EXPECT_EQ(target->GetRelationship(), copied);
    auto* copy = static_cast<gcDesiredPoint*>(source->Copy(&m_pool.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_record.hObject.GetWord(), word);
    ASSERT_NE(copy->GetRelationship(), nullptr);
    EXPECT_EQ(copy->GetRelationship()->GetOwner(), copy);

    // Without a relationship in the source the target's is deleted.
    source->SetRelationship(nullptr);
    *target = *source;
    EXPECT_EQ(target->GetRelationship(), nullptr);
    delete copy;
    delete target;
    delete source;
}

TEST_F(gcDesiredObjectTTest, VisitingReportsTheFixedObjectUnderAnyKindAndEntersItOnce)
{
    auto* counter = Managed<tVisitCounter>();
    auto* selector = Make<gcDesiredTrigger>();
    ASSERT_EQ(selector->m_record.nPrimary, gcDesiredObjectHelper::kInitiator);
    selector->m_record.hObject = counter->GetHandle();
    auto* relationship = new (&m_pool.pool) tRelationship(selector);
    selector->SetRelationship(relationship);

    tThing parent(nullptr);
    tVisits seen;
    selector->VisitReferences(0x2000, &parent, tNoteVisit, &seen, 1);
    EXPECT_EQ(seen, (tVisits{{&parent, selector}, {selector, relationship}, {selector, counter}}));
    EXPECT_EQ(counter->m_entered, 1);
    EXPECT_TRUE(counter->WasReferenceVisited(0x2000));

    // Already visited under this mask: reported, not entered.
    seen.clear();
    selector->VisitReferences(0x2000, &parent, tNoteVisit, &seen, 1);
    EXPECT_EQ(seen.back(), (std::pair<cBase*, cBase*>{selector, counter}));
    EXPECT_EQ(counter->m_entered, 1);
    // Another mask enters it again; without a visit function nothing is reported.
    seen.clear();
    selector->VisitReferences(0x4000, &parent, nullptr, &seen, 1);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(counter->m_entered, 2);
    delete selector;
}

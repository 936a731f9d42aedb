// The manager's saved state: the open dialogs written and appended again, records that cannot be taken,
// and the spawned instances made again with their keys before the stacks are read. Also the dialog group's
// record.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/tests/UITestSupport.h"
#include "tools/testsupport/GroupWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class gcUIStreamTest : public UITest
{
protected:
    void TearDown() override
    {
        m_other.CloseAllDialogs();
        m_other.FreeQueuedDialogs();
        UITest::TearDown();
    }
    // A dialog as loading leaves it: streams name only loaded objects.
    gcUIDialog* Loaded(const char* name, const cGUID& guid)
    {
        gcUIDialog* dialog = MakeDialog(name, guid);
        dialog->AddFlags(cObject::kFlagLoaded);
        return dialog;
    }
    gcUIDialog* Open(gcUIDialog* dialog, float value = 0.0f)
    {
        return m_ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), value, 0.0f, 0.0f);
    }
    // What write puts into a stream.
    template <class Fn> std::vector<unsigned char> Written(Fn write)
    {
        std::vector<unsigned char> bytes(8192);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        write(out);
        EXPECT_FALSE(out.HasOverflowed());
        m_bits = out.GetPosition();
        bytes.resize(static_cast<std::size_t>(out.GetByteSize()));
        return bytes;
    }
    std::vector<gcUIDialog*> Stack(const gcUI& ui) const
    {
        std::vector<gcUIDialog*> stack;
        for (int i = 0; i < ui.GetNumOpenDialogs(); ++i) {
            stack.push_back(ui.GetDialog(i));
        }
        return stack;
    }

    gcUI m_other{nullptr, 0};
    int m_bits = 0;
};

TEST_F(gcUIStreamTest, OpenDialogsRoundTripInSlotOrderWithoutTheOnesFadingIn)
{
    gcUIDialog* a = Loaded("A", cGUID(0x41, 1));
    gcUIDialog* fading = Loaded("Fading", cGUID(0x46, 1));
    gcUIDialog* b = Loaded("B", cGUID(0x42, 1));
    ASSERT_EQ(Open(a, 1.5f), a);
    ASSERT_EQ(Open(fading), fading);
    ASSERT_EQ(Open(b, 2.5f), b);
    fading->m_nFlags |= gcUIDialog::kFlagHidden;
    const std::vector<unsigned char> bytes = Written([this](cOutStream& out) { m_ui.Write(out); });
    m_ui.CloseAllDialogs();
    a->m_variables[0] = 0.0f;
    b->m_variables[0] = 0.0f;

    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    m_other.Read(in);
    EXPECT_EQ(in.GetPosition(), m_bits);
    EXPECT_EQ(Stack(m_other), (std::vector<gcUIDialog*>{a, b}));
    EXPECT_EQ(a->m_pUI, &m_other);
    EXPECT_EQ(a->m_variables[0], 1.5f);
    EXPECT_EQ(b->m_variables[0], 2.5f);
    EXPECT_FALSE(fading->IsOpen());
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1) << "held off only while reading";
    // An empty manager writes its end bit alone.
    Written([](cOutStream& out) { gcUI(nullptr, 0).Write(out); });
    EXPECT_EQ(m_bits, 1);
}

TEST_F(gcUIStreamTest, RecordsThatCannotBeTakenAreReadAndDropped)
{
    gcUIDialog* a = Loaded("A", cGUID(0x41, 1));
    gcUIDialog* gone = Loaded("Gone", cGUID(0x47, 1));
    gcUIDialog* elsewhere = Loaded("Elsewhere", cGUID(0x45, 1));
    gcUIDialog* b = Loaded("B", cGUID(0x42, 1));
    for (gcUIDialog* d : {a, gone, elsewhere, b}) {
        ASSERT_EQ(Open(d, 7.0f), d);
    }
    b->m_variables[6] = 9.0f;
    const std::vector<unsigned char> bytes = Written([this](cOutStream& out) { m_ui.Write(out); });
    m_ui.CloseAllDialogs();
    Destroy(gone);
    ASSERT_EQ(m_ui.OpenDialog(elsewhere, nullptr, cHandle(), cHandle(), 3.0f, 0, 0), elsewhere);
    b->m_variables[6] = 0.0f;

    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    m_other.Read(in);
    EXPECT_EQ(in.GetPosition(), m_bits) << "every record was read, taken or not";
    EXPECT_FALSE(in.IsOverrun());
    EXPECT_EQ(Stack(m_other), (std::vector<gcUIDialog*>{a, b}));
    EXPECT_EQ(b->m_variables[6], 9.0f) << "the records after a dropped one stay in step";
    EXPECT_EQ(elsewhere->m_pUI, &m_ui) << "a dialog open elsewhere is left there";
    EXPECT_EQ(elsewhere->m_variables[0], 3.0f);
}

TEST_F(gcUIStreamTest, RecordsBeyondThirtyTwoAreReadAndDropped)
{
    std::vector<gcUIDialog*> dialogs;
    for (int i = 0; i < gcUI::kMaxDialogs + 1; ++i) {
        dialogs.push_back(Loaded("D", cGUID(0x44, static_cast<unsigned int>(i + 1))));
    }
    const std::vector<unsigned char> bytes = Written([&dialogs](cOutStream& out) {
        for (const gcUIDialog* d : dialogs) {
            out.Write(1u, 1, false);
            cHandle(d).Write(out);
            d->Write(out);
        }
        out.Write(0u, 1, false);
    });
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    m_other.Read(in);
    EXPECT_EQ(in.GetPosition(), m_bits);
    EXPECT_EQ(m_other.GetNumOpenDialogs(), gcUI::kMaxDialogs);
    EXPECT_FALSE(dialogs.back()->IsOpen());
}

TEST_F(gcUIStreamTest, SpawnedInstancesAreMadeAgainWithTheirKeysAndTheStackFindsThem)
{
    gcUIDialog* notice = Loaded("Notice", cGUID(0x4E, 1));
    notice->m_nFlags |= gcUIDialog::kFlagSpawnable;
    notice->m_nSpawnLimit = 2;
    gcUIDialog* plain = Loaded("Plain", cGUID(0x50, 1));
    gcUIDialog* first = Open(notice, 1.0f);
    ASSERT_EQ(Open(plain), plain);
    gcUIDialog* second = Open(notice, 2.0f);
    ASSERT_NE(second, nullptr);
    const cObjectKey keys[] = {cObjectKey(first->GetGUID()), cObjectKey(second->GetGUID())};

    gcReplicationVisitor writeVisitor(gcReplicationVisitor::kModeSaveWrite);
    const std::vector<unsigned char> dynamic = Written([&](cOutStream& out) {
        writeVisitor.m_pOutStream = &out;
        m_ui.MemoryCardReplicateDynamic(writeVisitor);
    });
    const int dynamicBits = m_bits;
    const std::vector<unsigned char> stack = Written([this](cOutStream& out) { m_ui.Write(out); });

    // The restore: every dialog closed and freed, the instances made again, then the stack.
    gcReplicationVisitor readVisitor(gcReplicationVisitor::kModeSaveRead);
    cInStream dynamicIn(dynamic.data(), static_cast<int>(dynamic.size()));
    readVisitor.m_pInStream = &dynamicIn;
    m_ui.MemoryCardReplicateDynamic(readVisitor);
    EXPECT_EQ(dynamicIn.GetPosition(), dynamicBits);
    EXPECT_EQ(m_ui.GetNumOpenDialogs(), 0);
    EXPECT_EQ(m_ui.GetFreedCount(), 2);
    gcUIDialog* remade[2];
    for (int i = 0; i < 2; ++i) {
        remade[i] = dcast<gcUIDialog*>(cManager::Find(keys[i]));
        ASSERT_NE(remade[i], nullptr) << i;
        EXPECT_EQ(remade[i]->GetOwner(), notice);
        EXPECT_EQ(remade[i]->GetGUID(), cGUID(keys[i].m_key, 0));
        EXPECT_TRUE(remade[i]->IsSpawnedInstance());
        EXPECT_FALSE(remade[i]->IsOpen());
    }
    cInStream stackIn(stack.data(), static_cast<int>(stack.size()));
    m_ui.Read(stackIn);
    EXPECT_EQ(Stack(m_ui), (std::vector<gcUIDialog*>{remade[0], plain, remade[1]}));
    EXPECT_EQ(remade[0]->m_variables[0], 1.0f);
    EXPECT_EQ(remade[1]->m_variables[0], 2.0f);
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);

    // An instance that still exists is not made twice.
    const unsigned int bytes = m_instancePool.GetAllocator()->GetUsedSize();
    cInStream again(dynamic.data(), static_cast<int>(dynamic.size()));
    readVisitor.m_pInStream = &again;
    m_other.MemoryCardReplicateDynamic(readVisitor);
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), bytes);
}

TEST_F(gcUIStreamTest, AnInstanceWaitingToBeFreedThatIsReadBackLeavesTheQueue)
{
    gcUIDialog* notice = Loaded("Notice", cGUID(0x4E, 1));
    notice->m_nFlags |= gcUIDialog::kFlagSpawnable;
    gcUIDialog* instance = Open(notice, 5.0f);
    ASSERT_NE(instance, nullptr);
    const std::vector<unsigned char> bytes = Written([this](cOutStream& out) { m_ui.Write(out); });
    m_ui.CloseAllDialogs();
    ASSERT_EQ(m_ui.GetNumQueuedDialogs(), 1);

    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    m_other.Read(in);
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 0);
    m_ui.Update(cTimeValue(10));
    m_other.Update(cTimeValue(10));
    EXPECT_EQ(Stack(m_other), (std::vector<gcUIDialog*>{instance}));
    EXPECT_EQ(instance->m_variables[0], 5.0f) << "still alive";
    EXPECT_EQ(m_ui.GetFreedCount() + m_other.GetFreedCount(), 0);
}

TEST_F(gcUIStreamTest, TheDialogGroupReadsItsBlockOfVersionOne)
{
    gcUIDialogGroup group(nullptr);
    EXPECT_EQ(group.GetManagedType(), gcUIDialog::Type());
    EXPECT_STREQ(group.GetDataDirectory(), "Dialogs");
    EXPECT_STREQ(group.GetFileExtension(), "dlg");
    EXPECT_TRUE(group.IsManagedTypeExternal());
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        snowtools::WriteEmptyGroup(w, version);
        const std::size_t end = w.Position();
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("Dialogs/group.bin", w).c_str()));
        {
            cReadBlock outer(file, 1);
            EXPECT_EQ(group.Read(file, &m_pool), version == 1);
            EXPECT_EQ(file.GetCurrentPos(), end);
        }
        file.Close(true);
    }
}

} // namespace

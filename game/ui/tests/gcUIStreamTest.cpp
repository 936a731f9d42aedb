// The manager's saved state: the open dialogs written and appended again, records that cannot be taken,
// and the spawned instances made again with their keys before the stacks are read. Also the dialog group's
// record.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/tests/UITestSupport.h"
#include "tools/testsupport/GroupWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests drive two managers, the inherited m_ui and m_other. A test opens dialogs in m_ui, writes
// the manager to bytes through Written, disturbs the live state, then reads the bytes into either
// manager and compares slots, variables and the stream position. Spawned instances go in a
// separate stream that must be read before the stack, because the stack's records can only find
// dialogs that exist. The exact bit length of the last write stays in m_bits, so that a read can
// be checked for consuming the whole record.
class gcUIStreamTest : public UITest
{
protected:
    // The keyboard state is static, so a key left down by a failed assertion would reach the next
    // test. Closing merely queues spawned instances, which is why m_other's queue is freed after
    // its dialogs are closed and before the base fixture is torn down.
    void TearDown() override
    {
        eInputKeyboard::s_state.Reset();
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
    // The value arrives in m_variables[0], which is how the tests recognise a dialog after a read.
    // For a spawnable template the result is a new instance and not the dialog passed in, so
    // callers must work with the returned pointer.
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
        // The position counts bits, while the vector is cut to whole bytes, so the exact length
        // has to be kept here. Each call overwrites it: a test that writes twice must copy the
        // first count before the second write.
        m_bits = out.GetPosition();
        bytes.resize(static_cast<std::size_t>(out.GetByteSize()));
        return bytes;
    }
    // Lists the open dialogs from slot 0 upwards, so a later opened dialog stands further back in
    // the vector.
    std::vector<gcUIDialog*> Stack(const gcUI& ui) const
    {
        std::vector<gcUIDialog*> stack;
        for (int i = 0; i < ui.GetNumOpenDialogs(); ++i) {
            stack.push_back(ui.GetDialog(i));
        }
        return stack;
    }

    // A capture of m_ui as the game takes it: the spawned instances, then the stack.
    struct Capture
    {
        std::vector<unsigned char> dynamic;
        std::vector<unsigned char> stack;
    };
    // Both parts are taken with no update between them, so every instance named in the stack part
    // is also present in the dynamic part. Afterwards m_bits holds the length of the stack part.
    Capture Take()
    {
        Capture capture;
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeSaveWrite);
        capture.dynamic = Written([&](cOutStream& out) {
            visitor.m_pOutStream = &out;
            m_ui.MemoryCardReplicateDynamic(visitor);
        });
        capture.stack = Written([this](cOutStream& out) { m_ui.Write(out); });
        return capture;
    }
    // Restores a capture into m_ui: every dialog closed and freed, the instances made again, the stack read.
    void Restore(const Capture& capture)
    {
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeSaveRead);
        cInStream dynamic(capture.dynamic.data(), static_cast<int>(capture.dynamic.size()));
        visitor.m_pInStream = &dynamic;
        m_ui.MemoryCardReplicateDynamic(visitor);
        cInStream stack(capture.stack.data(), static_cast<int>(capture.stack.size()));
        // This has to come last. A record whose dialog cannot be found is read and dropped, so a
        // stack read before the instances were made again would lose them.
        m_ui.Read(stack);
    }
    // A spawnable template with one control whose confirm runs tag's note.
    gcUIDialog* SpawnableWithButton(const char* name, const cGUID& guid, int tag, tNote** note = nullptr)
    {
        gcUIDialog* dialog = Loaded(name, guid);
        // With this flag, opening the dialog makes an instance and leaves the template itself
        // closed.
        dialog->m_nFlags |= gcUIDialog::kFlagSpawnable;
        tWidget* button = AddWidget(dialog);
        tNote* made = Note(On(button->GetOwnHandlers(), gcStateMessages::kUIConfirm), tag);
        dialog->m_firstControl = button->GetHandle();
        dialog->m_focusedControl = button->GetHandle();
        // The note returned belongs to the template. A test can still set its m_do after opening,
        // and confirm on the instance's button then runs it.
        if (note != nullptr) {
            *note = made;
        }
        return dialog;
    }
    // The spawned instance with the saved key of instance.
    static gcUIDialog* ByKey(const cGUID& guid) { return dcast<gcUIDialog*>(cManager::Find(cObjectKey(guid))); }

    // A dialog belongs to one manager at a time. Reading into a second one shows through m_pUI who
    // took the dialog, and whether one still open in m_ui is left alone.
    gcUI m_other{nullptr, 0};
    int m_bits = 0;
};

// Index into the keyboard state's m_keys. Marking this key pressed for one Update makes the
// focused dialog or control receive kUIConfirm.
constexpr int kKeyEnter = 61;

TEST_F(gcUIStreamTest, OpenDialogsRoundTripInSlotOrderWithoutTheOnesFadingIn)
{
    gcUIDialog* a = Loaded("A", cGUID(0x41, 1));
    gcUIDialog* fading = Loaded("Fading", cGUID(0x46, 1));
    gcUIDialog* b = Loaded("B", cGUID(0x42, 1));
    ASSERT_EQ(Open(a, 1.5f), a);
    ASSERT_EQ(Open(fading), fading);
    ASSERT_EQ(Open(b, 2.5f), b);
    // Set after opening, so the dialog does occupy slot 1 when the stack is written. Write passes
    // over it, and b moves from slot 2 to slot 1 in the manager that reads.
    fading->m_nFlags |= gcUIDialog::kFlagHidden;
    const std::vector<unsigned char> bytes = Written([this](cOutStream& out) { m_ui.Write(out); });
    m_ui.CloseAllDialogs();
    // Cleared so that the 1.5 and 2.5 expected below can come from nothing but the stream.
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
    // Each record is preceded by a 1 bit and the list ends with a 0 bit, so with no dialogs that
    // single 0 is all there is.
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
    // The last variable checked sits in the last record. Were either dropped record read short or
    // long, b's data would be shifted and this 9 would not come back.
    b->m_variables[6] = 9.0f;
    const std::vector<unsigned char> bytes = Written([this](cOutStream& out) { m_ui.Write(out); });
    m_ui.CloseAllDialogs();
    // Destroyed after the write, so the stream still names a dialog that no longer resolves. Its
    // record's contents must nevertheless be consumed.
    Destroy(gone);
    // Opened again with 3 in place of the recorded 7. The value tells whether the dropped record
    // was applied to the dialog anyway.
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
        // The dialogs share a name but need different GUIDs, here with second parts from 1
        // upwards, so that each record names its own dialog.
        dialogs.push_back(Loaded("D", cGUID(0x44, static_cast<unsigned int>(i + 1))));
    }
    // The stream is put together by hand, since it has to hold one record more than a manager
    // keeps open. The layout is the one Write produces: a 1 bit, the dialog's handle and the
    // dialog's own data for each record, then a closing 0 bit.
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
    // The surplus record finds no free slot, yet its data and the end bit after it are consumed as
    // well.
    EXPECT_EQ(in.GetPosition(), m_bits);
    EXPECT_EQ(m_other.GetNumOpenDialogs(), gcUI::kMaxDialogs);
    EXPECT_FALSE(dialogs.back()->IsOpen());
}

TEST_F(gcUIStreamTest, SpawnedInstancesAreMadeAgainWithTheirKeysAndTheStackFindsThem)
{
    gcUIDialog* notice = Loaded("Notice", cGUID(0x4E, 1));
    notice->m_nFlags |= gcUIDialog::kFlagSpawnable;
    // Two instances of the template have to be open at once, with the plain dialog between them.
    notice->m_nSpawnLimit = 2;
    gcUIDialog* plain = Loaded("Plain", cGUID(0x50, 1));
    gcUIDialog* first = Open(notice, 1.0f);
    ASSERT_EQ(Open(plain), plain);
    gcUIDialog* second = Open(notice, 2.0f);
    ASSERT_NE(second, nullptr);
    // Copied as values now, because the restore frees both instances and their GUIDs can't be read
    // from them afterwards.
    const cObjectKey keys[] = {cObjectKey(first->GetGUID()), cObjectKey(second->GetGUID())};

    gcReplicationVisitor writeVisitor(gcReplicationVisitor::kModeSaveWrite);
    const std::vector<unsigned char> dynamic = Written([&](cOutStream& out) {
        writeVisitor.m_pOutStream = &out;
        m_ui.MemoryCardReplicateDynamic(writeVisitor);
    });
    // Saved before the stack is written, which replaces m_bits.
    const int dynamicBits = m_bits;
    const std::vector<unsigned char> stack = Written([this](cOutStream& out) { m_ui.Write(out); });

    // The restore: every dialog closed and freed, the instances made again, then the stack.
    gcReplicationVisitor readVisitor(gcReplicationVisitor::kModeSaveRead);
    cInStream dynamicIn(dynamic.data(), static_cast<int>(dynamic.size()));
    readVisitor.m_pInStream = &dynamicIn;
    m_ui.MemoryCardReplicateDynamic(readVisitor);
    EXPECT_EQ(dynamicIn.GetPosition(), dynamicBits);
    EXPECT_EQ(m_ui.GetNumOpenDialogs(), 0);
    // The two instances are freed, while the plain dialog is closed and goes on existing.
    EXPECT_EQ(m_ui.GetFreedCount(), 2);
    gcUIDialog* remade[2];
    for (int i = 0; i < 2; ++i) {
        remade[i] = dcast<gcUIDialog*>(cManager::Find(keys[i]));
        ASSERT_NE(remade[i], nullptr) << i;
        EXPECT_EQ(remade[i]->GetOwner(), notice);
        // An instance's GUID is its key with a zero second part, so the saved key is enough to
        // rebuild the whole GUID.
        EXPECT_EQ(remade[i]->GetGUID(), cGUID(keys[i].m_key, 0));
        EXPECT_TRUE(remade[i]->IsSpawnedInstance());
        // Making the instances does not open them. That is left to the stack, which also puts
        // plain back between the two.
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
    // The instances are looked up in the global object manager, not per gcUI. Even a different
    // manager finds the two existing ones, and the pool's used size stays as it was.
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
    // Closing a spawned instance only queues it, and it is freed by a later update. The read below
    // happens in between, while the object still exists.
    m_ui.CloseAllDialogs();
    ASSERT_EQ(m_ui.GetNumQueuedDialogs(), 1);

    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    m_other.Read(in);
    // m_other did the reading, but the instance must leave the queue of m_ui. Otherwise the next
    // m_ui.Update would free a dialog that is open in m_other.
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 0);
    m_ui.Update(cTimeValue(10));
    m_other.Update(cTimeValue(10));
    EXPECT_EQ(Stack(m_other), (std::vector<gcUIDialog*>{instance}));
    EXPECT_EQ(instance->m_variables[0], 5.0f) << "still alive";
    EXPECT_EQ(m_ui.GetFreedCount() + m_other.GetFreedCount(), 0);
}

TEST_F(gcUIStreamTest, AButtonOfASpawnedDialogThatRestoresACaptureDuringTheUpdateFreesNothingUnderIt)
{
    gcUIDialog* plain = Loaded("Plain", cGUID(0x50, 1));
    tNote* restore = nullptr;
    gcUIDialog* menu = SpawnableWithButton("Menu", cGUID(0x4D, 1), 1, &restore);
    gcUIDialog* notice = SpawnableWithButton("Notice", cGUID(0x4E, 1), 2);
    ASSERT_EQ(Open(plain), plain);
    gcUIDialog* oldMenu = Open(menu, 3.0f);
    gcUIDialog* oldNotice = Open(notice, 4.0f);
    ASSERT_NE(oldMenu, nullptr);
    ASSERT_NE(oldNotice, nullptr);
    // Above the menu in the stack, so that the walk reaches it after the menu's button ran.
    oldNotice->m_nFlags |= gcUIDialog::kFlagNeverFocused;
    const cGUID menuGuid = oldMenu->GetGUID();
    const cGUID noticeGuid = oldNotice->GetGUID();
    ASSERT_EQ(m_ui.GetFocusedDialog(), oldMenu);
    // Set before the capture so that the stream carries it. If the interrupted update went on with
    // the new menu, its 20 would be added and the check below would see 120.
    oldMenu->m_timeOpen = cTimeValue(100);
    const Capture capture = Take();
    const unsigned int bytes = m_instancePool.GetAllocator()->GetUsedSize();

    // Confirm on the menu's button restores the capture from inside the update walk.
    restore->m_do = [&] { Restore(capture); };
    // Tags returns the notes run so far and empties the list, so this call discards whatever the
    // set-up left.
    Tags();
    eInputKeyboard::s_state.m_keys[kKeyEnter].m_pressed = true;
    m_ui.Update(cTimeValue(20));
    eInputKeyboard::s_state.m_keys[kKeyEnter].m_pressed = false;

    EXPECT_EQ(Tags(), (std::vector<int>{1})) << "the button ran once, and nothing of the freed dialog after it";
    gcUIDialog* newMenu = ByKey(menuGuid);
    gcUIDialog* newNotice = ByKey(noticeGuid);
    ASSERT_NE(newMenu, nullptr);
    ASSERT_NE(newNotice, nullptr);
    EXPECT_NE(newMenu, oldMenu) << "made again under its key";
    EXPECT_NE(newNotice, oldNotice);
    EXPECT_EQ(Stack(m_ui), (std::vector<gcUIDialog*>{plain, newMenu, newNotice}));
    for (gcUIDialog* dialog : Stack(m_ui)) {
        EXPECT_EQ(dialog->m_pUI, &m_ui);
        EXPECT_EQ(dialog->m_nRunTimeFlags & (gcUIDialog::kRunQueuedForFree | gcUIDialog::kRunFreed), 0u);
    }
    EXPECT_EQ(newMenu->m_variables[0], 3.0f);
    EXPECT_EQ(newMenu->m_timeOpen, cTimeValue(100)) << "the old menu's update did not go on into the new one";
    EXPECT_EQ(newMenu->m_nUpdates, 0) << "made during the walk: updated from the next frame";
    EXPECT_EQ(newNotice->m_nUpdates, 0) << "the walk passed over the freed notice";
    // Plain is no spawned instance, so the same object is closed and opened again by the restore.
    // The count shows that the walk still updated it just once.
    EXPECT_EQ(plain->m_nUpdates, 1);
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 0);
    EXPECT_EQ(m_ui.GetFreedCount(), 2) << "the old instances, once the walk was over";
    // Two instances were made and two freed, so the pool is back at the size it had before the
    // restore.
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), bytes);
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);

    // The restored menu takes input on the next frame.
    restore->m_do = nullptr;
    eInputKeyboard::s_state.m_keys[kKeyEnter].m_pressed = true;
    m_ui.Update(cTimeValue(20));
    EXPECT_EQ(Tags(), (std::vector<int>{1}));
    EXPECT_EQ(newMenu->m_nUpdates, 1);
    EXPECT_EQ(newNotice->m_nUpdates, 1);
}

TEST_F(gcUIStreamTest, AnInstanceFreedWhileFreesAreHeldIsGoneForEveryoneButItsMemory)
{
    gcUIDialog* notice = Loaded("Notice", cGUID(0x4E, 1));
    notice->m_nFlags |= gcUIDialog::kFlagSpawnable;
    gcUIDialog* instance = Open(notice);
    ASSERT_NE(instance, nullptr);
    const cHandle handle(instance);
    const unsigned int bytes = m_instancePool.GetAllocator()->GetUsedSize();
    {
        // While this object lives, freed instances lose their identity but keep their memory. That
        // is why the block may still call methods on instance after FreeQueuedDialogs.
        const gcUI::FreeHold hold;
        m_ui.CloseAllDialogs();
        m_ui.FreeQueuedDialogs();
        EXPECT_TRUE(instance->IsFreed());
        EXPECT_EQ(handle.Get(), nullptr);
        EXPECT_EQ(cManager::Find(cObjectKey(instance->GetGUID())), nullptr);
        EXPECT_EQ(m_ui.OpenDialog(instance, nullptr, cHandle(), cHandle(), 0, 0, 0), nullptr);
        // Set by hand to imitate a dialog in the middle of its work. The pointer is static and
        // must be null again before the instance's memory goes.
        gcUIDialog::s_pCurDialog = instance;
        EXPECT_EQ(gcUI::GetActiveSpawnedDialog(notice), notice) << "not the one being worked on any more";
        gcUIDialog::s_pCurDialog = nullptr;
        EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 1);
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), bytes);
    }
    // The hold has ended with the block above, so the queued instance can now really be released
    // and the pool shrinks.
    m_ui.Update(cTimeValue(10));
    EXPECT_EQ(m_ui.GetFreedCount(), 1);
    EXPECT_LT(m_instancePool.GetAllocator()->GetUsedSize(), bytes);
}

TEST_F(gcUIStreamTest, ADialogCapturedWhileItClosedComesBackShownAtRestAndTakesInput)
{
    gcUIDialog* dialog = Loaded("Fading", cGUID(0x46, 1));
    dialog->m_nTransitionKind = gcUIDialog::kTransitionOpacity;
    Note(On(dialog->GetOwnHandlers(), gcStateMessages::kUIConfirm), 7);
    ASSERT_EQ(Open(dialog), dialog);
    m_ui.Update(cTimeValue(20));
    ASSERT_EQ(dialog->m_nTransitionStage, 0) << "the opening is over";
    // With a transition set, closing takes time: the dialog keeps its slot and carries
    // kRunClosing, so the capture still includes it.
    ASSERT_TRUE(m_ui.CloseDialog(dialog, nullptr, nullptr, true));
    ASSERT_NE(dialog->m_nRunTimeFlags & gcUIDialog::kRunClosing, 0u) << "mid-close";
    const Capture capture = Take();

    Restore(capture);
    EXPECT_EQ(Stack(m_ui), (std::vector<gcUIDialog*>{dialog}));
    EXPECT_EQ(dialog->m_nRunTimeFlags & (gcUIDialog::kRunClosing | gcUIDialog::kRunTransitionShows), 0u);
    EXPECT_EQ(dialog->m_nTransitionStage, 0);
    EXPECT_EQ(dialog->m_nTransitionKindInUse, gcUIDialog::kTransitionNone);
    EXPECT_EQ(dialog->m_progress, 1.0f);

    Tags();
    eInputKeyboard::s_state.m_keys[kKeyEnter].m_pressed = true;
    m_ui.Update(cTimeValue(20));
    // Had the closing state come back with the record, this update would have carried the close on
    // and emptied the stack.
    EXPECT_EQ(Stack(m_ui), (std::vector<gcUIDialog*>{dialog})) << "it did not close itself";
    EXPECT_EQ(Tags(), (std::vector<int>{7}));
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
        // Taken before EndFile, so it marks the end of the group's block and not of the file.
        const std::size_t end = w.Position();
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("Dialogs/group.bin", w).c_str()));
        {
            cReadBlock outer(file, 1);
            EXPECT_EQ(group.Read(file, &m_pool), version == 1);
            // The refused version 2 leaves the file at the same place as the accepted version 1,
            // so whatever follows the block can still be read.
            EXPECT_EQ(file.GetCurrentPos(), end);
        }
        file.Close(true);
    }
}

} // namespace

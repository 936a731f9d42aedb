#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/tests/DataFileFixture.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/platform/tests/support/SoundFileWriter.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcExternalCinematic.h"
#include "game/cinematic/gcVoiceOver.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcLoadingScreen.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/text/gcStringTable.h"
#include "game/script/core/gcAction.h"
#include "tools/testsupport/CinematicWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::CinematicData;
using snowtools::CinematicEventData;

constexpr uint32_t kMarker = 0xC0FFEE;

} // namespace

// A statement that does nothing, for statement lists that are copied.
class tQuiet : public gcAction
{
    SNOW_TYPE(tQuiet)
public:
    explicit tQuiet(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override { return 1.0f; }
};
SNOW_DEFINE_TYPE(tQuiet, gcAction, 726)

namespace {

class CinematicResourceTest : public DataFileTest
{
protected:
    // Writes one block with write, then a marker; opens the file inside its outer block and reads
    // the block with read. The marker tells whether the reader left the file at the block's end.
    template <class Write, class Read> bool ReadBack(Write write, Read read, const char* path = "Cinematics/c.cin")
    {
        ChunkFileWriter w;
        w.BeginFile();
        write(w);
        w.U32(kMarker);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put(path, w).c_str()));
        cReadBlock outer(file, 1);
        const bool ok = read(file);
        unsigned int marker = 0;
        file.Read(marker);
        EXPECT_EQ(marker, kMarker) << "the reader did not stop at the block's end";
        return ok;
    }

    cDynamicMemPool m_pool{"Cinematics", 0x40000, 0};
};

TEST_F(CinematicResourceTest, ACinematicReadsOnlyBlockVersionFive)
{
    CinematicData data;
    data.name = "Intro";
    data.events = {{5, "first", 0}, {5, "", 600, 2}};
    data.options[1] = true;
    data.options[2] = true;
    data.subtitleControl = 7;
    data.secondControl = 9;
    for (uint32_t version : {4u, 5u, 6u}) {
        SCOPED_TRACE(version);
        data.version = version;
        gcCinematic cinematic(nullptr);
        const bool ok = ReadBack([&](ChunkFileWriter& w) { snowtools::WriteCinematicBlock(w, data); },
                                 [&](cFile& file) { return cinematic.Read(file, &m_pool); });
        EXPECT_EQ(ok, version == 5);
        if (version != 5) {
            EXPECT_EQ(cinematic.GetNumEvents(), 0);
            continue;
        }
        EXPECT_STREQ(cinematic.GetName().Get(), "Intro");
        ASSERT_EQ(cinematic.GetNumEvents(), 2);
        EXPECT_EQ(static_cast<int>(cinematic.GetEventTime(0)), 0);
        EXPECT_EQ(static_cast<int>(cinematic.GetEventTime(1)), 600);
        EXPECT_EQ(cinematic.GetEvent(0)->m_label.GetSize(), 5);
        EXPECT_EQ(std::memcmp(cinematic.GetEvent(0)->m_label.GetData(), "first", 5), 0);
        EXPECT_EQ(cinematic.GetEvent(1)->m_listedObjects.GetSize(), 2);
        EXPECT_EQ(cinematic.GetOptionByte(0), 0);
        EXPECT_TRUE(cinematic.IsStoppable());
        EXPECT_TRUE(cinematic.IsFullScreen());
        EXPECT_EQ(cinematic.m_nSubtitleControl, 7u);
        EXPECT_EQ(cinematic.m_nSecondControl, 9u);
        EXPECT_EQ(cinematic.GetEvent(2), nullptr);
        EXPECT_EQ(cinematic.GetEvent(-1), nullptr);
    }
}

TEST_F(CinematicResourceTest, AnEventWithAnEmptyLabelAndNoObjectsIsALengthThenTheTime)
{
    ChunkFileWriter w;
    snowtools::WriteCinematicEventObject(w, {5, "", 1234});
    const std::vector<uint8_t>& bytes = w.Data();
    // Type id, block header (lead word, end, version), then the label length 0 and at once the time.
    const std::size_t payload = 4 + 12;
    ASSERT_GT(bytes.size(), payload + 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + payload, bytes.begin() + payload + 8),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x04, 0xD2}));

    gcCinematicEvent event(nullptr);
    const bool ok = ReadBack(
        [](ChunkFileWriter& f) {
            f.BeginBlock(5);
            f.U32(0);
            f.S32(1234);
            f.BeginBlock(2); // the event: no statements
            f.BeginBlock(1);
            f.S32(0);
            f.EndBlock();
            f.U32(0);
            f.U32(0);
            f.EndBlock();
            for (int i = 0; i < 4; ++i) {
                f.S16(-1); // no reference
                f.S16(1);
                if (i == 1 || i == 3) {
                    f.U32(0);
                }
            }
            f.BeginBlock(1);
            f.NoObject();
            f.EndBlock();
            f.Bool(true);
            f.U32(0); // no listed objects, and nothing after them
            f.EndBlock();
        },
        [&](cFile& file) { return event.Read(file, &m_pool); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(event.m_label.GetSize(), 0);
    EXPECT_EQ(static_cast<int>(event.m_time), 1234);
    EXPECT_TRUE(event.m_bNonPositional);
    EXPECT_EQ(event.m_listedObjects.GetSize(), 0);
}

TEST_F(CinematicResourceTest, TextTablesAndRelationshipsNamingAnotherClassReadEmpty)
{
    // A factory behind the pool, holding a string table and an enumeration the references can find.
    gcLoadingScreen* factory = new (&m_pool) gcLoadingScreen(nullptr);
    ASSERT_NE(factory, nullptr);
    const uint32_t kTable[2] = {0x53544200, 1};
    const uint32_t kEnumeration[2] = {0x454E5500, 1};
    gcStringTable* table = new (&m_pool) gcStringTable(nullptr);
    gcEnumeration* enumeration = new (&m_pool) gcEnumeration(nullptr);
    ASSERT_TRUE(factory->FindGroup(gcStringTable::Type())->AddObject(table, cGUID(kTable[0], kTable[1]), false, false));
    ASSERT_TRUE(factory->FindGroup(gcEnumeration::Type())
                    ->AddObject(enumeration, cGUID(kEnumeration[0], kEnumeration[1]), false, false));
    const int16_t tableType = static_cast<int16_t>(gcStringTable::Type()->GetTypeId());
    const int16_t enumerationType = static_cast<int16_t>(gcEnumeration::Type()->GetTypeId());

    // The subtitle is shown from the table and the relationship looked up in the enumeration as they
    // stand: each swapped for the other reads as none, each in its place is kept.
    struct Case
    {
        bool swapped;
        const cObject* table;
        const cObject* enumeration;
    };
    for (const Case& c : {Case{false, table, enumeration}, Case{true, nullptr, nullptr}}) {
        SCOPED_TRACE(c.swapped);
        CinematicEventData data{5, "line", 0};
        data.textTableType = c.swapped ? enumerationType : tableType;
        data.relationshipType = c.swapped ? tableType : enumerationType;
        for (int i = 0; i < 2; ++i) {
            data.textTableGuid[i] = c.swapped ? kEnumeration[i] : kTable[i];
            data.relationshipGuid[i] = c.swapped ? kTable[i] : kEnumeration[i];
        }
        gcCinematicEvent* event = new (&m_pool) gcCinematicEvent(nullptr);
        EXPECT_TRUE(ReadBack([&](ChunkFileWriter& w) { snowtools::WriteCinematicEventBlock(w, data); },
                             [&](cFile& file) { return event->Read(file, &m_pool); }));
        EXPECT_EQ(event->m_textTable.Get(), c.table);
        EXPECT_EQ(event->m_relationshipEnumeration.Get(), c.enumeration);
        delete event;

        // A voice-over's two lines likewise.
        gcVoiceOver* voiceOver = new (&m_pool) gcVoiceOver(nullptr);
        EXPECT_TRUE(ReadBack(
            [&](ChunkFileWriter& w) {
                w.BeginBlock(3);
                sndfile::SoundDataBlock(w, "Line", sndfile::Options{}, sndfile::Samples{});
                for (int line = 0; line < 2; ++line) {
                    w.S16(c.swapped ? enumerationType : tableType);
                    w.S16(1);
                    w.Guid(c.swapped ? kEnumeration[0] : kTable[0], c.swapped ? kEnumeration[1] : kTable[1]);
                    w.U32(0);
                    w.Name("Ref");
                    w.Bool(false);
                    w.U32(static_cast<uint32_t>(line));
                }
                w.EndBlock();
            },
            [&](cFile& file) { return voiceOver->Read(file, &m_pool); }));
        EXPECT_EQ(voiceOver->m_firstTextTable.Get(), c.table);
        EXPECT_EQ(voiceOver->m_secondTextTable.Get(), c.table);
        delete voiceOver;
    }
    delete factory;
}

TEST_F(CinematicResourceTest, CountsPastTheBlockEndFailTheRead)
{
    struct Case
    {
        const char* what;
        CinematicEventData event;
        bool ok;
    };
    const Case kCases[] = {
        {"sound", {5, "ab", 10, 1}, true},
        {"version 4", {4, "ab", 10, 1}, false},
        {"label length", {5, "ab", 10, 1, false, 0x7FFF, -1}, false},
        {"label length bit 31", {5, "ab", 10, 1, false, 0x80000002u, -1}, false},
        {"listed count", {5, "ab", 10, 1, false, -1, 0x10000}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcCinematicEvent event(nullptr);
        const bool ok = ReadBack([&](ChunkFileWriter& w) { snowtools::WriteCinematicEventObject(w, c.event); },
                                 [&](cFile& file) {
                                     int typeId = 0; // as a cinematic's event list reads it
                                     file.Read(typeId);
                                     return event.Read(file, &m_pool);
                                 });
        EXPECT_EQ(ok, c.ok);
        EXPECT_LE(event.m_label.GetSize(), 2) << "nothing was allocated for the damaged count";
        EXPECT_LE(event.m_listedObjects.GetSize(), 1);
    }

    // A cinematic whose event count the block cannot hold fails the same way.
    CinematicData data;
    data.events = {{5, "", 1}};
    data.eventCountOverride = 50000;
    gcCinematic cinematic(nullptr);
    EXPECT_FALSE(ReadBack([&](ChunkFileWriter& w) { snowtools::WriteCinematicBlock(w, data); },
                          [&](cFile& file) { return cinematic.Read(file, &m_pool); }));
    EXPECT_EQ(cinematic.GetNumEvents(), 0);
}

TEST_F(CinematicResourceTest, AnExternalCinematicNamesItsEmbeddedOneOnReset)
{
    CinematicData data;
    data.name = "Inner";
    data.events = {{5, "", 30}};
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        gcExternalCinematic external(nullptr);
        const bool ok =
            ReadBack([&](ChunkFileWriter& w) { snowtools::WriteExternalCinematicBlock(w, "Outer cut", data, version); },
                     [&](cFile& file) { return external.Read(file, &m_pool); }, "Cinematics/c.ecn");
        EXPECT_EQ(ok, version == 1);
        if (version != 1) {
            continue;
        }
        EXPECT_STREQ(external.m_cinematic.GetName().Get(), "Inner");
        EXPECT_EQ(external.m_cinematic.GetNumEvents(), 1);
        external.Reset(&m_pool, true);
        EXPECT_TRUE(external.m_cinematic.GetName() == external.GetName());
        EXPECT_STREQ(external.m_cinematic.GetName().Get(), "Outer cut");
        EXPECT_EQ(external.m_cinematic.GetOwner(), &external);
    }
}

// A refused event costs only itself, and a refused embedded cinematic does not fail its holder: the
// holders read on to their ends.
TEST_F(CinematicResourceTest, ARefusedEventOrEmbeddedCinematicCostsOnlyItself)
{
    CinematicData data;
    data.events = {{5, "", 30}, {4, "old", 60}, {5, "", 90}};
    data.options[1] = true;
    data.secondControl = 9;
    gcCinematic cinematic(nullptr);
    EXPECT_TRUE(ReadBack([&](ChunkFileWriter& w) { snowtools::WriteCinematicBlock(w, data); },
                         [&](cFile& file) { return cinematic.Read(file, &m_pool); }));
    ASSERT_EQ(cinematic.GetNumEvents(), 3);
    EXPECT_EQ(static_cast<int>(cinematic.GetEventTime(2)), 90);
    EXPECT_TRUE(cinematic.IsStoppable());
    EXPECT_EQ(cinematic.m_nSecondControl, 9u);

    data.version = 4;
    gcExternalCinematic external(nullptr);
    EXPECT_TRUE(
        ReadBack([&](ChunkFileWriter& w) { snowtools::WriteExternalCinematicBlock(w, "Outer cut", data); },
                 [&](cFile& file) { return external.Read(file, &m_pool); }, "Cinematics/c.ecn"));
    EXPECT_STREQ(external.GetName().Get(), "Outer cut");
    EXPECT_EQ(external.m_cinematic.GetNumEvents(), 0);
}

TEST_F(CinematicResourceTest, AVoiceOverCarriesFurtherThanASound)
{
    gcVoiceOver voiceOver(nullptr);
    EXPECT_EQ(voiceOver.m_fMaxDistance, 40.0f);
    EXPECT_EQ(voiceOver.m_fMinDistance, 10.0f);
    EXPECT_TRUE(voiceOver.IsVoiceOver());
    EXPECT_TRUE(voiceOver.IsA(eSoundData::Type()));

    // Only block version 3; another is skipped whole.
    EXPECT_FALSE(ReadBack(
        [](ChunkFileWriter& w) {
            w.BeginBlock(2);
            w.U32(1);
            w.EndBlock();
        },
        [&](cFile& file) { return voiceOver.Read(file, &m_pool); }, "VoiceOvers/v.vo"));

    gcVoiceOver copy(nullptr);
    voiceOver.m_length = 600;
    voiceOver.m_nFirstTextString = 3;
    voiceOver.m_nSecondTextString = 4;
    copy.AssignCopy(&voiceOver);
    EXPECT_EQ(static_cast<int>(copy.m_length), 600);
    EXPECT_EQ(copy.m_nFirstTextString, 3u);
    EXPECT_EQ(copy.m_nSecondTextString, 4u);
}

TEST_F(CinematicResourceTest, ACopyTakesEventsAndStatementsButNoPlayingInstances)
{
    auto* source = new (&m_pool) gcCinematic(nullptr);
    source->SetName("Source");
    source->SetStoppable(true);
    source->m_events.SetSize(2);
    for (int i = 0; i < 2; ++i) {
        auto* event = new (&m_pool) gcCinematicEvent(source);
        event->m_time = 100 * (i + 1);
        source->m_events[i] = event;
    }
    source->m_onEnded.GetStatements().Append(new (&m_pool) tQuiet(&source->m_onEnded));
    auto* instance = new (&m_pool) gcCinematicInstance(source);
    ASSERT_TRUE(instance->Play(cHandle(), 0.0f, false));
    ASSERT_EQ(source->m_pFirstInstance, instance);

    gcCinematic copy(nullptr);
    copy.AssignCopy(source);
    EXPECT_STREQ(copy.GetName().Get(), "Source");
    EXPECT_TRUE(copy.IsStoppable());
    ASSERT_EQ(copy.GetNumEvents(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy.GetEvent(i), source->GetEvent(i)) << "events are deep copies";
        EXPECT_EQ(copy.GetEvent(i)->GetOwner(), &copy);
        EXPECT_EQ(copy.GetEventTime(i), source->GetEventTime(i));
    }
    EXPECT_FALSE(copy.m_onEnded.GetStatements().IsEmpty());
    EXPECT_EQ(copy.m_pFirstInstance, nullptr);

    // Destroying the source deletes its run first.
    const unsigned int used = m_pool.GetAllocator()->GetUsedSize();
    delete source;
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
    EXPECT_LT(m_pool.GetAllocator()->GetUsedSize(), used);
}

TEST_F(CinematicResourceTest, TheGroupsManageCinematicsAndExternalCinematics)
{
    gcCinematicGroup cinematics(nullptr);
    gcExternalCinematicGroup externals(nullptr);
    EXPECT_EQ(cinematics.GetManagedType(), gcCinematic::Type());
    EXPECT_EQ(externals.GetManagedType(), gcExternalCinematic::Type());
    EXPECT_STREQ(cinematics.GetDataDirectory(), "Cinematics");
    EXPECT_STREQ(externals.GetDataDirectory(), "Cinematics");
    EXPECT_STREQ(cinematics.GetFileExtension(), "cin");
    EXPECT_STREQ(externals.GetFileExtension(), "ecn");
    EXPECT_FALSE(cinematics.IsManagedTypeExternal());
    EXPECT_TRUE(externals.IsManagedTypeExternal());
    EXPECT_NE(gcCinematic::Type()->GetNewFunc(), nullptr);
    EXPECT_NE(gcVoiceOver::Type()->GetNewFunc(), nullptr);
}

} // namespace

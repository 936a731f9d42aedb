/*
 * Checks two script text values: one copies a text of the network interface chosen by a code, the
 * other reads and stores texts in stats documents chosen by mode, index and path. Config and Stats
 * build them from written records and then plant the index or path. TextOf copies a value's text
 * into a buffer that already holds something, so a value that writes nothing can be told from one
 * that writes an empty text. The interface texts are shared by the whole process and reset around
 * each test, and the stats service is there only while a FakeStatsTracking object exists.
 */
#include "core/text/cXML.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/TextSourceTestSupport.h"
#include "game/script/text/gcNetworkStrings.h"
#include "platform/net/NetControl.h"
#include "tools/testsupport/online/OnlineServiceFakes.h"
#include "tools/testsupport/TextSourceWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

namespace sw = snowtools;
namespace pn = platform::net;
using sw::NumberObject;
using sw::ScriptObject;

} // namespace

class gcNetworkStringsTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        pn::Reset();
    }
    void TearDown() override
    {
        pn::Reset();
        ExpressionTest::TearDown();
    }

    // A configuration value of code whose index counts up from start (none when not given).
    gcNetworkConfigStrings* Config(int32_t code, std::optional<float> start = std::nullopt)
    {
        // The record is written without an index. A counting one is planted afterwards, because
        // the tests need to know how often it was evaluated.
        auto* value = Read<gcNetworkConfigStrings>(sw::NetworkConfigStringsObject(code, {}));
        EXPECT_NE(value, nullptr);
        if (value != nullptr && start) {
            // Allocated from the fixture's pool as a child of the value. Its first answer is
            // start, set through m_next.
            auto* index = static_cast<tCountUp*>(cNewObject<tCountUp>(&m_pool.pool, value));
            index->m_next = *start;
            value->m_index.Set(index);
        }
        return value;
    }
    // An unchecked cast, valid only for a slot that Config filled with a start value.
    static const tCountUp* Counter(const gcDesiredValue& slot) { return static_cast<const tCountUp*>(slot.Get()); }

    // A stats value of mode over document index with the given path (each present when given).
    gcStatsTrackingStrings* Stats(int32_t mode, std::optional<float> index, std::optional<std::u16string> path)
    {
        // A missing index or path becomes an empty script object in the record. The path is
        // written as a placeholder text object, and its real characters are filled in below once
        // it has been read.
        auto* value = Read<gcStatsTrackingStrings>(sw::StatsTrackingStringsObject(
            mode, index ? NumberObject(*index) : ScriptObject(), path ? ScriptObject(WriteTestText) : ScriptObject()));
        EXPECT_NE(value, nullptr);
        if (value != nullptr && path) {
            auto* text = dcast<tText*>(static_cast<gcStringValue*>(value->m_pPath));
            EXPECT_NE(text, nullptr);
            if (text != nullptr) {
                text->m_text = *path;
            }
        }
        return value;
    }
};

TEST_F(gcNetworkStringsTest, EachCodeCopiesItsInterfaceTextAndOnlyCodeZeroEvaluatesTheIndex)
{
    // Four different texts, so a code that fetched its neighbour's text would be noticed.
    pn::SetInterfaceText(pn::InterfaceText::kName, "eth0");
    pn::SetInterfaceText(pn::InterfaceText::kStatus, "up");
    pn::SetInterfaceText(pn::InterfaceText::kLastError, "timed out");
    pn::SetInterfaceText(pn::InterfaceText::kEula, "terms");
    struct Case
    {
        int32_t code;
        std::u16string text;
        int evaluations;
    };
    // Codes 7 and -1 have no text behind them and must give an empty one. Only the first row
    // expects the index to be evaluated.
    const Case kCases[] = {
        {0, u"eth0", 1}, {1, u"up", 0}, {2, u"timed out", 0}, {3, u"terms", 0}, {7, u"", 0}, {-1, u"", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        gcNetworkConfigStrings* value = Config(c.code, 2.9f);
        ASSERT_NE(value, nullptr);
        // Always written, so a filled buffer is emptied by a code without a text.
        EXPECT_EQ(TextOf(*value, 256, u"filled"), c.text);
        EXPECT_EQ(Counter(value->m_index)->m_evaluations, c.evaluations);
    }
}

TEST_F(gcNetworkStringsTest, TheIndexTruncatesTowardZero)
{
    struct Case
    {
        std::optional<float> index;
        int asked;
    };
    // No index asks for 0. 2.9 becomes 2, and -1.5 becomes -1, where rounding down would give -2.
    const Case kCases[] = {{std::nullopt, 0}, {2.9f, 2}, {-1.5f, -1}};
    for (const Case& c : kCases) {
        // Plants an index that no row expects, so a value that never asked the platform cannot
        // pass on the answer of the row before.
        pn::NoteInterfaceIndex(99);
        gcNetworkConfigStrings* value = Config(0, c.index);
        ASSERT_NE(value, nullptr);
        // The text itself does not matter here. Copying it is what makes the value ask for the
        // interface.
        TextOf(*value);
        EXPECT_EQ(pn::GetLastInterfaceIndex(), c.asked);
    }
}

TEST_F(gcNetworkStringsTest, QueryTextsAreCutTo254CharactersAndToTheBuffer)
{
    const std::string text300(300, 'n');
    pn::SetInterfaceText(pn::InterfaceText::kEula, text300 + "\xE9");
    gcNetworkConfigStrings* value = Config(3);
    ASSERT_NE(value, nullptr);
    // The buffer of 1000 has room for the entire text, so the 254 is the limit of the query. With
    // a buffer of 10 below, 9 characters fit beside the terminator.
    EXPECT_EQ(TextOf(*value, 1000), std::u16string(254, u'n'));
    EXPECT_EQ(TextOf(*value, 10), std::u16string(9, u'n'));
    // Bytes are widened unsigned.
    pn::SetInterfaceText(pn::InterfaceText::kEula, "caf\xE9");
    // The byte 0xE9 becomes U+00E9. Widened as a signed character it would turn into U+FFE9.
    EXPECT_EQ(TextOf(*value), u"caf\u00E9");
    // Without the platform's texts, as on the console, every code is empty.
    pn::Reset();
    EXPECT_EQ(TextOf(*value, 256, u"filled"), u"");
}

TEST_F(gcNetworkStringsTest, ConfigurationRecordsOfAnotherVersionAreSkipped)
{
    for (uint32_t version : {9u, 11u}) {
        SCOPED_TRACE(version);
        // A good record follows the refused one in the same stream. It can only be read correctly
        // if the reader skipped the first to its exact end.
        const std::vector<Result> read = ReadAll(
            {sw::NetworkConfigStringsObject(2, NumberObject(1.0f), version), sw::NetworkConfigStringsObject(3, {})});
        ASSERT_EQ(read.size(), 2u);
        EXPECT_FALSE(read[0].ok);
        EXPECT_TRUE(read[1].ok);
        auto* first = dcast<gcNetworkConfigStrings*>(read[0].object);
        ASSERT_NE(first, nullptr);
        // The object exists but keeps its defaults: the code 2 and the index from the refused
        // record did not reach it.
        EXPECT_EQ(first->m_nCode, 0);
        EXPECT_EQ(first->m_index.Get(), nullptr);
        EXPECT_EQ(dcast<gcNetworkConfigStrings*>(read[1].object)->m_nCode, 3);
    }
}

TEST_F(gcNetworkStringsTest, WithoutAStatsServiceNothingIsReadOrStored)
{
    gcStatsTrackingStrings* value = Stats(0, 0.0f, u"Stats.Score");
    ASSERT_NE(value, nullptr);
    // The buffer still holds what TextOf put there, so without a service the value does not even
    // write an empty text.
    EXPECT_EQ(TextOf(*value), u"keep");
    value->Set(u"12");
    // Created only after Set has run, to show that the text was not held back and stored once a
    // service appeared.
    sw::FakeStatsTracking stats;
    EXPECT_EQ(stats.Writable(0).GetText("Stats.Score"), nullptr);
}

TEST_F(gcNetworkStringsTest, StatsTextsComeFromTheModesDocumentAtThePath)
{
    sw::FakeStatsTracking stats;
    // Each document gets its own text under the same path, so the answer tells which document was
    // asked.
    ASSERT_TRUE(stats.Writable(0).SetText("Stats.Score", "120", true));
    ASSERT_TRUE(stats.Writable(1).SetText("Stats.Score", "121", true));
    ASSERT_TRUE(stats.ReadOnly(1).SetText("Stats.Score",
                                          "\xE9"
                                          "lan",
                                          true));
    ASSERT_TRUE(stats.Writable(0).SetText("Stats.Empty", "", true));
    struct Case
    {
        const char* what;
        int32_t mode;
        std::optional<float> index;
        std::optional<std::u16string> path;
        std::u16string text;
    };
    // An element that exists without text empties the buffer, while a missing element, document,
    // index or path leaves it alone. The index 1.7 is cut to 1, and 2 is past the last document.
    const Case kCases[] = {
        {"writable 0", 0, 0.0f, u"Stats.Score", u"120"},
        {"writable 1.7", 0, 1.7f, u"Stats.Score", u"121"},
        {"read-only 1", 1, 1.0f, u"Stats.Score", u"\u00E9lan"},
        {"an element without text", 0, 0.0f, u"Stats.Empty", u""},
        {"a missing element", 0, 0.0f, u"Stats.Missing", u"keep"},
        {"no document", 0, 2.0f, u"Stats.Score", u"keep"},
        {"mode 2", 2, 0.0f, u"Stats.Score", u"keep"},
        {"no index", 0, std::nullopt, u"Stats.Score", u"keep"},
        {"no path", 0, 0.0f, std::nullopt, u"keep"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcStatsTrackingStrings* value = Stats(c.mode, c.index, c.path);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(TextOf(*value), c.text);
    }
    // Reading never creates what it looks for.
    EXPECT_EQ(stats.Writable(0).GetText("Stats.Missing"), nullptr);
}

TEST_F(gcNetworkStringsTest, ALongPathIsCutTo1023CharactersBeforeTheLookUp)
{
    sw::FakeStatsTracking stats;
    // An element name past the document's limit fails the look-up, so compare the cut through an
    // attribute-free path of dotted short names.
    std::string path;
    // Builds 1000 names of one letter, 2000 characters in all.
    while (path.size() < 2000) {
        path += "a.";
    }
    const std::string cut = path.substr(0, 1023);
    // Letters stand at even positions, so the cut after position 1022 ends on a name: 512 letters
    // and 511 dots. Ending on a dot would leave an incomplete path.
    ASSERT_EQ(cut.back(), 'a');
    ASSERT_TRUE(stats.Writable(0).SetText(cut.c_str(), "deep", true));
    // The value gets the full 2000 characters, while the document only knows the first 1023.
    // Finding the text proves that the path was cut before the look-up.
    gcStatsTrackingStrings* value = Stats(0, 0.0f, std::u16string(path.begin(), path.begin() + 2000));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(TextOf(*value), u"deep");
}

TEST_F(gcNetworkStringsTest, SettingStoresIntoTheWritableDocumentCreatingTheElement)
{
    sw::FakeStatsTracking stats;
    gcStatsTrackingStrings* writable = Stats(0, 1.0f, u"Stats.Player[2].Name");
    ASSERT_NE(writable, nullptr);
    writable->Set(u"Ren\u00E9e");
    // The expected literal is split because a hex escape takes in every hex digit that follows,
    // and the final e is one.
    EXPECT_STREQ(stats.Writable(1).GetText("Stats.Player[2].Name"), "Ren\xE9"
                                                                    "e");
    EXPECT_EQ(TextOf(*writable), u"Ren\u00E9e");
    const std::u16string long2000(2000, u'x');
    writable->Set(long2000.c_str());
    // Stored texts have a limit as well: of 2000 characters 1023 arrive, and the old name is
    // replaced.
    EXPECT_EQ(std::string(stats.Writable(1).GetText("Stats.Player[2].Name")), std::string(1023, 'x'));

    // Mode 1 is read-only; a missing index or path stores nothing.
    stats.lookUps.clear();
    Stats(1, 0.0f, u"Stats.Other")->Set(u"1");
    Stats(0, std::nullopt, u"Stats.Other")->Set(u"1");
    Stats(0, 0.0f, std::nullopt)->Set(u"1");
    // Stronger than finding no element: the values gave up before asking the service for a
    // document.
    EXPECT_TRUE(stats.lookUps.empty());
    for (int i = 0; i < sw::FakeStatsTracking::kDocuments; ++i) {
        EXPECT_EQ(stats.Writable(i).GetText("Stats.Other"), nullptr);
        EXPECT_EQ(stats.ReadOnly(i).GetText("Stats.Other"), nullptr);
    }
    // The base form passes another value's text.
    Stats(0, 0.0f, u"Stats.Copy")->Set(static_cast<const gcStringValue*>(writable));
    // The copied text is the 1023 characters that the other value reads back from its document,
    // not the 2000 it was once given.
    EXPECT_STREQ(stats.Writable(0).GetText("Stats.Copy"), std::string(1023, 'x').c_str());
}

TEST_F(gcNetworkStringsTest, StatsRecordsReadThePathDirectlyAndCopiesOwnIt)
{
    bool ok = false;
    auto* value =
        Read<gcStatsTrackingStrings>(sw::StatsTrackingStringsObject(1, NumberObject(1.0f), WriteTestText), &ok);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value->m_nMode, 1);
    // Filled in before the copy is made, so the copy has a path of its own to keep when the source
    // is gone.
    dcast<tText*>(static_cast<gcStringValue*>(value->m_pPath))->m_text = u"Stats.Score";
    sw::FakeStatsTracking stats;
    ASSERT_TRUE(stats.ReadOnly(1).SetText("Stats.Score", "7", true));
    ExpectCopyOutlivesSource(value, [](cBase* copy) {
        auto* c = dcast<gcStatsTrackingStrings*>(copy);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(static_cast<gcStringValue*>(c->m_pPath), nullptr);
        const tVisits visits = Visit(*c);
        // The visits at 1 and 2 must name the copy's own index and path. Pointers into the source
        // would fail here.
        ASSERT_EQ(visits.size(), 3u);
        EXPECT_EQ(visits[1].second, c->m_index.Get());
        EXPECT_EQ(visits[2].second, static_cast<gcStringValue*>(c->m_pPath));
    });
    // The versions on either side of the accepted one. The flag starts as true, so the read itself
    // has to report the refusal.
    for (uint32_t version : {0u, 2u}) {
        bool refused = true;
        Read<gcStatsTrackingStrings>(sw::StatsTrackingStringsObject(0, {}, {}, version), &refused);
        EXPECT_FALSE(refused);
    }
}

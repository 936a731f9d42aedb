/*
 * Checks the cXML document tree, which is built and queried through text paths with dots, [index],
 * [@name="value"] and @attribute parts. A lookup with create set makes the elements and attributes
 * a path lacks, and without it only searches. Nodes, texts and interned names come from the memory
 * pool that holds the document, so the tests can follow its used size and bring about allocation
 * failure with a small pool. Each test builds its own pool and document.
 */
#include "core/memory/cMemPool.h"
#include "core/text/cParser.h"
#include "core/text/cXML.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A document living in its own pool, as the statistics bindings keep one.
struct PooledDoc
{
    // The pool must outlive the document: the destructor body deletes doc first, and only then is
    // this member destroyed.
    cDynamicMemPool pool;
    cXML* doc;
    explicit PooledDoc(const char* name, unsigned int size = 0x10000) : pool(name, size, 0)
    {
        // The document object itself is placed in the pool too, so the pool's used size includes
        // it.
        doc = new (&pool, nullptr, 0) cXML;
    }
    ~PooledDoc() { delete doc; }
    unsigned int Used() { return pool.GetAllocator()->GetUsedSize(); }
};

// Collects a circular sibling list by walking until it returns to the first node, and checks at
// each step that the next node links back. A null start, meaning no children, gives an empty
// result.
std::vector<const cXML::cNode*> Siblings(const cXML::cNode* first)
{
    std::vector<const cXML::cNode*> nodes;
    if (first != nullptr) {
        const cXML::cNode* node = first;
        do {
            nodes.push_back(node);
            EXPECT_EQ(node->GetNext()->GetPrevious(), node);
            node = node->GetNext();
        } while (node != first);
    }
    return nodes;
}

std::string Parse(const char* text, int size, cXML::cNodeType type, std::string* rest = nullptr)
{
    cParser parser(text);
    // Filled with '#' so that the terminator has to come from ParseText. A zero-filled buffer
    // would hide one that was never written.
    std::vector<char> buffer(static_cast<std::size_t>(size), '#');
    cXML::ParseText(parser, buffer.data(), size, type);
    if (rest != nullptr) {
        *rest = parser.GetPosition();
    }
    return buffer.data();
}

} // namespace

TEST(cXML, SettingADeepIndexedPathCreatesEveryMissingElement)
{
    PooledDoc d("XmlCreate");
    cXML& xml = *d.doc;
    EXPECT_TRUE(xml.SetText("Stats.Player[2].Score", "120", true));
    EXPECT_TRUE(xml.IsOk());

    const auto top = Siblings(xml.GetFirstElement());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_STREQ(top[0]->GetName(), "Stats");
    const auto players = Siblings(static_cast<const cXML::cElement*>(top[0])->GetFirstChild());
    // Index 2 needs three elements, so Player[0] and Player[1] are made as empty ones along the
    // way.
    ASSERT_EQ(players.size(), 3u);
    const auto* first = static_cast<const cXML::cElement*>(players[0]);
    // The first element of a name keeps the list of its repeats, so path index n is entry n - 1
    // there, and index 0 is the first element itself.
    ASSERT_EQ(first->GetRepeats().GetSize(), 2);
    EXPECT_EQ(first->GetRepeats()[0], players[1]);
    EXPECT_EQ(first->GetRepeats()[1], players[2]);
    EXPECT_EQ(first->GetFirstChild(), nullptr);
    const auto* third = static_cast<const cXML::cElement*>(players[2]);
    ASSERT_NE(third->GetFirstChild(), nullptr);
    EXPECT_STREQ(third->GetFirstChild()->GetName(), "Score");
    EXPECT_STREQ(third->GetFirstChild()->GetText(), "120");

    EXPECT_EQ(xml.NumElements("Stats.Player"), 3);
    // A path ending in an index names one element, so the count is 1 and not the number of its
    // siblings.
    EXPECT_EQ(xml.NumElements("Stats.Player[1]"), 1);
    EXPECT_EQ(xml.NumElements("Stats.Missing"), 0);
    EXPECT_STREQ(xml.GetText("Stats.Player[2].Score"), "120");
    EXPECT_STREQ(xml.GetText("  Stats.\tPlayer[ 2].\n Score"), "120"); // blanks before names and brackets
    EXPECT_STREQ(xml.GetText("Stats.Player[1]"), "");                  // an element without text
    // Null means that the element does not exist, while an existing element without text gives "",
    // as above. Callers have to keep the two apart.
    EXPECT_EQ(xml.GetText("Stats.Player[3]"), nullptr);
    EXPECT_EQ(xml.GetText("Stats.Player[1].Score"), nullptr);
    EXPECT_EQ(xml.Find(nullptr, true), nullptr);

    // Names are interned once: the three players share one pooled name.
    EXPECT_EQ(players[0]->GetName(), players[2]->GetName());
    // Stats, Player and Score make three names, however many elements carry them.
    EXPECT_EQ(xml.GetNamePool().GetCount(), 3);

    // Creating again finds what exists.
    EXPECT_TRUE(xml.SetText("Stats.Player[1].Score", "7", true));
    EXPECT_EQ(xml.NumElements("Stats.Player"), 3);
    EXPECT_STREQ(xml.GetText("Stats.Player[1].Score"), "7");
}

TEST(cXML, IndexTextsAndBracketsFollowThePathRules)
{
    PooledDoc d("XmlIndex");
    cXML& xml = *d.doc;
    ASSERT_TRUE(xml.SetText("A.B", "zero", true));
    ASSERT_TRUE(xml.SetText("A.B[1]", "one", true));
    struct Case
    {
        const char* path;
        const char* text; // null: nothing found
    };
    const Case cases[] = {
        {"A.B[x]", "zero"},                                          // not a number: index 0
        {"A.B[0]", "zero"},  {"A.B[1]", "one"}, {"A.B[+1]", "zero"}, // a sign other than "-" makes the whole index 0
        {"A.B[1", nullptr},                                          // no closing bracket
        {"A.B[5]", nullptr}, {"A.C", nullptr},  {"A.B.", "zero"},    // a trailing separator ends the path
    };
    for (const Case& c : cases) {
        const char* text = xml.GetText(c.path);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.path;
        } else {
            EXPECT_STREQ(text, c.text) << c.path;
        }
    }
    // The failed lookups above made nothing, so there are still just the two elements from the
    // setup.
    EXPECT_EQ(xml.NumElements("A.B"), 2);
}

TEST(cXML, AttributesAreFoundMadeAndMatchedByDecodedPredicates)
{
    PooledDoc d("XmlAttributes");
    cXML& xml = *d.doc;
    ASSERT_TRUE(xml.SetText("Stats.Player[1].Name", "Ann", true));
    // Setting Player[1].Name has made the element, but without create a lookup does not add the
    // attribute.
    EXPECT_EQ(xml.Find("Stats.Player[1]@id", false), nullptr);
    EXPECT_FALSE(xml.HasAttribute("Stats.Player[1]@id"));

    ASSERT_TRUE(xml.SetText("Stats.Player[1]@id", "a<b&c", true));
    EXPECT_TRUE(xml.HasAttribute("Stats.Player[1]@id"));
    EXPECT_FALSE(xml.HasAttribute("Stats.Player[1]"));
    EXPECT_EQ(xml.NumElements("Stats.Player[1]@id"), 0);
    // SetText stores characters as given, so "a<b&c" comes back unchanged. Entities are decoded
    // only where they stand inside a path's predicate.
    EXPECT_STREQ(xml.GetText("Stats.Player[1]@id"), "a<b&c");

    // A predicate written with entities finds the attribute holding the decoded characters.
    EXPECT_STREQ(xml.GetText("Stats.Player[@id=\"a&lt;b&amp;c\"].Name"), "Ann");
    EXPECT_STREQ(xml.GetText("Stats.Player[ @id = \"a&lt;b&amp;c\" ].Name"), "Ann");
    EXPECT_EQ(xml.GetText("Stats.Player[@id=\"a<b\"].Name"), nullptr);
    // The lookup for "a<b" found nothing and, being a read, added no third player.
    EXPECT_EQ(xml.NumElements("Stats.Player"), 2);

    // With create, a predicate that matches nothing makes a new element carrying the attribute; it
    // is not a repeat of the first element of its name.
    cXML::cNode* made = xml.Find("Stats.Player[@id=\"q&quot;t\"]", true);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(xml.GetText("Stats.Player[@id=\"q&quot;t\"]@id"), "q\"t");
    EXPECT_EQ(xml.Find("Stats.Player[@id=\"q&quot;t\"]", true), made);
    EXPECT_EQ(xml.NumElements("Stats.Player"), 2);
    // The sibling list holds three players while NumElements reports two, because the one made by
    // a predicate is not in the first element's repeats. It is reached by its attribute and not by
    // an index.
    EXPECT_EQ(Siblings(static_cast<cXML::cElement*>(xml.Find("Stats", false))->GetFirstChild()).size(), 3u);

    // Attributes keep their order and their names are interned like element names.
    ASSERT_NE(xml.Find("Stats.Player[1]@score", true), nullptr);
    const auto attributes =
        Siblings(static_cast<cXML::cElement*>(xml.Find("Stats.Player[1]", false))->GetFirstAttribute());
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_STREQ(attributes[0]->GetName(), "id");
    EXPECT_STREQ(attributes[1]->GetName(), "score");
    // Compares pointers, not characters, to show that both "id" attributes share one pooled name.
    // The type is checked before the cast, since Find returns a plain node that may be an
    // attribute.
    EXPECT_EQ(attributes[0]->GetName(), made->GetType() == cXML::kElement
                                            ? static_cast<cXML::cElement*>(made)->GetFirstAttribute()->GetName()
                                            : nullptr);
}

TEST(cXML, SettingAnEmptyTextRemovesIt)
{
    PooledDoc d("XmlEmptyText");
    cXML& xml = *d.doc;
    ASSERT_TRUE(xml.SetText("A", "x", true));
    const unsigned int withText = d.Used();
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        // Sets the text again in each round, because the previous round has removed it.
        ASSERT_TRUE(xml.SetText("A", "x", true));
        EXPECT_TRUE(xml.SetText("A", empty, false));
        // The node itself then has a null text, while the path form below turns that into "". The
        // lower used size shows that the memory went back to the pool.
        EXPECT_EQ(xml.Find("A", false)->GetText(), nullptr);
        EXPECT_STREQ(xml.GetText("A"), "");
        EXPECT_LT(d.Used(), withText);
    }
    EXPECT_FALSE(xml.SetText("B", "x", false)); // nothing to set without create
    EXPECT_TRUE(xml.IsOk());
}

TEST(cXML, ParseTextDecodesTheFourEntitiesAndStopsBeforeItsTerminator)
{
    struct Case
    {
        const char* text;
        cXML::cNodeType type;
        int size;
        const char* expected;
        const char* rest;
    };
    // A double quote ends attribute text and '<' ends element text, and each is ordinary inside
    // the other kind. The terminator stays unread for the caller. Decoded characters are not
    // scanned again, so "&amp;lt;" gives "&lt;" and not "<".
    const Case cases[] = {
        {"a&lt;b&gt;c&amp;d&quot;e\"]", cXML::kAttribute, 64, "a<b>c&d\"e", "\"]"},
        {"x\"y<z", cXML::kElement, 64, "x\"y", "<z"},
        {"x<y\"z", cXML::kAttribute, 64, "x<y", "\"z"},
        {"&foo; & &amp", cXML::kAttribute, 64, "&foo; & &amp", ""}, // unknown or unfinished entities stay
        {"&amp;lt;", cXML::kAttribute, 64, "&lt;", ""},             // decoding continues after the entity
        {"&LT;", cXML::kAttribute, 64, "&LT;", ""},                 // entities are case-sensitive
        {"abcdef\"", cXML::kAttribute, 4, "abc", "\""},             // the rest is consumed and dropped
        {"", cXML::kElement, 8, "", ""},
    };
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_EQ(Parse(c.text, c.size, c.type, &rest), c.expected) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(cXML, RepeatsAreFoundWhereverTheFirstElementOfTheNameStands)
{
    PooledDoc d("XmlRepeats");
    cXML& xml = *d.doc;
    // Puts another element first, so the first Player is not the first child and its repeats must
    // be looked up by name.
    ASSERT_TRUE(xml.SetText("Stats.Other", "o", true));
    ASSERT_TRUE(xml.SetText("Stats.Player[2]", "two", true));
    EXPECT_STREQ(xml.GetText("Stats.Player[2]"), "two");
    EXPECT_STREQ(xml.GetText("Stats.Player[1]"), "");
    EXPECT_EQ(xml.NumElements("Stats.Player"), 3);
    ASSERT_TRUE(xml.SetText("Stats.Player[1]", "one", true));
    EXPECT_EQ(xml.NumElements("Stats.Player"), 3); // found, not made again
    EXPECT_STREQ(xml.GetText("Stats.Player[1]"), "one");
}

TEST(cXML, NamesLongerThanAPooledNameAreRefused)
{
    PooledDoc d("XmlLongNames");
    cXML& xml = *d.doc;
    // A pooled name holds at most 31 characters, so 31 is accepted and 32 refused, both when
    // creating and when searching.
    const std::string name31(31, 'n');
    const std::string name32(32, 'n');
    EXPECT_TRUE(xml.SetText(name31.c_str(), "ok", true));
    EXPECT_STREQ(xml.GetText(name31.c_str()), "ok");
    EXPECT_FALSE(xml.SetText(name32.c_str(), "no", true));
    EXPECT_EQ(xml.GetText(name32.c_str()), nullptr);
    EXPECT_TRUE(xml.IsOk()); // not an allocation failure
}

TEST(cXML, AllocationFailureClearsOkAndKeepsWhatWasMade)
{
    PooledDoc d("XmlTiny", 0x800);
    cXML& xml = *d.doc;
    int made = 0;
    char path[64];
    for (; made < 1000; ++made) {
        std::snprintf(path, sizeof(path), "Root.Item[%d]@value", made);
        // On failure, made is the number of items completed before it, and the loop below checks
        // just those. The item that failed may be partly built.
        if (!xml.SetText(path, "some text for the attribute", true)) {
            break;
        }
    }
    ASSERT_LT(made, 1000);
    EXPECT_FALSE(xml.IsOk());
    for (int i = 0; i < made; ++i) {
        std::snprintf(path, sizeof(path), "Root.Item[%d]@value", i);
        EXPECT_STREQ(xml.GetText(path), "some text for the attribute") << i;
    }
    // Later successes do not set ok again.
    EXPECT_TRUE(xml.SetText("Root.Item[0]@value", "", true));
    // Once an allocation has failed, IsOk stays false for the life of the document, so one check
    // after a series of changes is enough.
    EXPECT_FALSE(xml.IsOk());
}

TEST(cXML, TheLargestIndexMakesElementsUntilThePoolRunsOut)
{
    // The index is read from the path text: the largest int is a valid index, and creating its
    // elements stops when the pool is exhausted.
    PooledDoc d("XmlHugeIndex", 0x1000);
    cXML& xml = *d.doc;
    // Without create, the huge index is only looked up, so nothing is allocated and the answer
    // comes at once.
    EXPECT_EQ(xml.Find("Big[2147483647]", false), nullptr);
    // More than two billion elements would be needed, so the pool runs out first. The call then
    // returns null and clears IsOk, and the elements made so far remain.
    EXPECT_EQ(xml.Find("Big[2147483647]", true), nullptr);
    EXPECT_FALSE(xml.IsOk());
    EXPECT_GT(xml.NumElements("Big"), 1); // what was made stays
    EXPECT_EQ(xml.Find("Small[-2147483648]", true), nullptr); // negative: nothing to make
}

TEST(cXML, DestroyingTheDocumentGivesEveryNodeTextAndNameBack)
{
    cDynamicMemPool pool("XmlRelease", 0x10000, 0);
    // Measured before the document exists, so the final comparison covers the document object as
    // well as its contents.
    const unsigned int baseline = pool.GetAllocator()->GetUsedSize();
    auto* xml = new (&pool, nullptr, 0) cXML;
    ASSERT_TRUE(xml->SetText("Stats.Player[3].Score", "1", true));
    ASSERT_TRUE(xml->SetText("Stats.Player[1]@id", "p1", true));
    // Includes an element made through a predicate, which is outside the repeats list and must
    // still be released with its attribute.
    ASSERT_NE(xml->Find("Stats.Team[@name=\"red\"].Size", true), nullptr);
    ASSERT_TRUE(xml->SetText("Other", "top", true));
    ASSERT_TRUE(xml->IsOk());
    // The pool can be found from a bare pointer, which shows that nodes and texts come from the
    // document's own pool.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(xml->Find("Stats.Player[3].Score", false)), &pool);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(xml->GetText("Stats.Player[3].Score")), &pool);
    delete xml;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), baseline);
}

#include "tools/sampledisc/SampleTexts.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/EnumerationWriter.h"
#include "tools/testsupport/TextWriter.h"

#include <string>

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// The entries' sub-handles: the slot in the low half, a tag of the table's own in the high half.
constexpr uint32_t kTitle = kTitleEntry;
constexpr uint32_t kPlayerName = kPlayerNameEntry;
constexpr uint32_t kMotto = 0x00350002u;

// A language's table; the German motto is stored a byte per character, its umlaut as 0xE4.
snowtools::StringTableData Table(const char16_t* title, const char16_t* name, const char16_t* motto,
                                 uint32_t mottoVersion)
{
    snowtools::StringTableData t;
    t.name = "Texts";
    t.entries = {{title, kTitle}, {name, kPlayerName}, {motto, kMotto, mottoVersion}};
    return t;
}

// A reference that only names the table; one that loads it reserves memory for it.
snowtools::RefData TextsRef(bool load = false)
{
    snowtools::RefData ref = Ref(snowtools::kStringTableTypeId, kTexts, "Texts");
    ref.load = load;
    ref.memorySize = load ? 0x1000 : 0;
    return ref;
}

// A game localisation file, ordinary (not packed): its one group list loads the table, whose data
// comes from the language's own folder.
ChunkFileWriter Localisation()
{
    ChunkFileWriter w;
    w.BeginFile();
    w.U8(1);
    w.BeginBlock(1);
    w.U8(1);
    snowtools::WriteRef(w, TextsRef(true));
    w.U8(0);
    w.EndBlock();
    w.U8(0);
    w.EndFile();
    return w;
}

// The profile strings' enumeration: one entry per string.
void ProfileTexts(ChunkFileWriter& w)
{
    snowtools::WriteEnumerationBlock(w, "ProfileTexts", {"PlayerName", "Motto"});
}

} // namespace

void AddSampleTexts(SampleDisc& disc)
{
    const std::string file = GuidText(kTexts) + ".stb";
    disc.AddFile("StringTables/eng/" + file, snowtools::StringTableFile(Table(u"Snowvale: The Frozen Village",
                                                                              u"Traveller", u"Snow falls softly.", 4)));
    disc.AddFile("StringTables/ger/" + file,
                 snowtools::StringTableFile(
                     Table(u"Snowvale: Das gefrorene Dorf", u"Reisende", u"Leise f\u00E4llt der Schnee.", 3)));
    const std::string localisation = GuidText(kGame) + ".loc";
    disc.AddFile("Games/eng/" + localisation, Localisation());
    disc.AddFile("Games/ger/" + localisation, Localisation());

    disc.settingsTitle = snowtools::SubRefData{TextsRef(), kTitle};
    snowtools::StringSetData set;
    set.enumeration = Embed(snowtools::kEnumerationTypeId, kProfileTexts, "ProfileTexts", ProfileTexts);
    set.texts = {{TextsRef(), kPlayerName}, {TextsRef(), kMotto}};
    disc.profileStringSets.push_back([set](ChunkFileWriter& w) {
        w.S32(snowtools::kStringSetTypeId);
        snowtools::WriteStringSetBlock(w, set);
    });
}

} // namespace snowsample

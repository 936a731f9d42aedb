/*
 * Builds the Provisions table and hands it out as a reference that carries its data. The table's
 * writer in turn embeds the enumeration that names the columns, but merely names the string table,
 * so that data has to come from elsewhere.
 */
#include "tools/sampledisc/SampleTables.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleTexts.h"
#include "tools/testsupport/EnumerationWriter.h"
#include "tools/testsupport/TableWriter.h"
#include "tools/testsupport/TextWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

void Columns(ChunkFileWriter& w)
{
    // This order has to match the columns below: Price is slot 2, the number the countdown's query
    // sorts by.
    snowtools::WriteEnumerationBlock(w, "ProvisionColumns", {"Count", "Weight", "Price", "Text", "Label", "Item"});
}

void Provisions(ChunkFileWriter& w)
{
    snowtools::TableData t;
    t.name = "Provisions";
    t.enumeration = Embed(snowtools::kEnumerationTypeId, kProvisionColumns, "ProvisionColumns", Columns);
    // The labels pass their length because a plain literal would end at its first NUL: "Apples"
    // plus six NULs makes 12.
    t.columns = {snowtools::ByteColumn({12, 3, 7, 5}),
                 snowtools::ShortColumn({-40, 250, 1200, 75}),
                 snowtools::FloatColumn({2.5, 0.75, 4.25, 1.0}),
                 snowtools::StringTableColumn(Ref(snowtools::kStringTableTypeId, kTexts, "Texts")),
                 snowtools::StringBufferColumn(
                     12, {std::string("Apples\0\0\0\0\0\0", 12), std::string("Bread\0\0\0\0\0\0\0", 12),
                          std::string("Cheese\0\0\0\0\0\0", 12), std::string("Dates\0\0\0\0\0\0\0", 12)}),
                 snowtools::GuidColumn({{0x4F424A00, 1}, {0x4F424A00, 2}, {0x4F424A00, 3}, {0x4F424A00, 4}})};
    t.rows = {0, 1, 2, 3};
    snowtools::WriteTableBlock(w, t);
}

} // namespace

snowtools::RefData ProvisionsRef()
{
    return Embed(snowtools::kTableTemplateTypeId, kProvisions, "Provisions", Provisions);
}

void AddSampleTables(SampleDisc& disc)
{
    disc.profileTables.push_back(ProvisionsRef());
}

} // namespace snowsample

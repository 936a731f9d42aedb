/*
 * Builds string tables, number values and references for the text tests, and reads records and
 * texts back. Tables are created in the factory, while their entries, the numbers and the objects
 * read come from the test's pool.
 */
#include "game/script/tests/TextTestSupport.h"

#include <algorithm>

snowtools::RefData TextTest::TableRef(unsigned int low, bool load)
{
    snowtools::RefData ref;
    ref.typeId = snowtools::kStringTableTypeId;
    ref.high = TableGuid(low).m_high;
    ref.low = TableGuid(low).m_low;
    ref.name = "Texts";
    ref.load = load;
    return ref;
}

snowtools::RefData TextTest::EnumerationRef(unsigned int low)
{
    snowtools::RefData ref;
    ref.typeId = static_cast<int16_t>(dWrite::kEnumerationId);
    ref.high = Guid(low).m_high;
    ref.low = Guid(low).m_low;
    ref.name = "Enumeration";
    return ref;
}

gcStringTable* TextTest::MakeTable(unsigned int low, const std::vector<Slot>& slots)
{
    auto* table =
        static_cast<gcStringTable*>(m_factory->CreateObject(gcStringTable::Type(), TableGuid(low), false, 0, false));
    EXPECT_NE(table, nullptr);
    EXPECT_TRUE(table->m_strings.SetSize(static_cast<int>(slots.size())));
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        const Slot& slot = slots[static_cast<std::size_t>(i)];
        // An entry with sub-handle 0 is skipped without closing the gap, so later entries keep the
        // index they have in slots.
        if (slot.sub == 0) {
            continue;
        }
        auto* entry = static_cast<gcString*>(gcString::New(&m_pool.pool, table));
        EXPECT_TRUE(entry->SetText(slot.text));
        // The sub-handle is set by hand here, since the entry is made by code and not read from a
        // record.
        entry->SetHandle(cSubHandleT<gcString>(slot.sub));
        table->m_strings[i] = entry;
    }
    return table;
}

gcValNumber* TextTest::Number(float value, cBase* owner)
{
    auto* number = static_cast<gcValNumber*>(gcValNumber::New(&m_pool.pool, owner));
    number->SetValue(value);
    return number;
}

bool TextTest::ReadObject(const tWrite::Body& record, cBase*& made)
{
    bool ok = false;
    ReadBack(record, [&](cReadBlock& block, cFile&) { ok = block.ReadBase(&m_pool.pool, nullptr, made); });
    return ok;
}

std::u16string TextTest::TextOf(const gcStringValue& value, int size, const std::u16string& start)
{
    // The max keeps at least one character of room when size is 0 or negative. With size 0 and
    // start "keep" the buffer has 1 + 4 + 1 = 6 characters, enough for start and its terminator.
    std::u16string buffer(static_cast<std::size_t>(std::max(size, 1)) + start.size() + 1, u'#');
    std::copy(start.begin(), start.end(), buffer.begin());
    buffer[start.size()] = 0;
    value.Get(buffer.data(), size);
    return std::u16string(buffer.c_str());
}

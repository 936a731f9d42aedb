/*
 * Orders two rows of a table by a list of keys, the first key that finds a difference deciding.
 * The key's column compares first; a compare event that has statements then gets that result as
 * its last argument and replaces it. Keys must be added before the sort copies the object, since
 * each copy carries its own key arrays.
 */
#include "game/script/tables/gcTableTemplateRowCompare.h"

#include "game/script/core/gcEvent.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcTableTemplate.h"

namespace {

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

gcTableTemplateRowCompare::gcTableTemplateRowCompare(gcTableTemplate* table, gcEventParams* params,
                                                     const gcEvent* compare)
    : m_pTable(table), m_pParams(params), m_pCompare(compare)
{
}

bool gcTableTemplateRowCompare::AddKey(int column, int direction)
{
    // A direction of 0 would turn a difference into 0 and still end the comparison there, hiding
    // the later keys.
    if (m_nKeys >= kMaxKeys || direction == 0) {
        return false;
    }
    m_columns[m_nKeys] = column;
    m_directions[m_nKeys] = direction;
    ++m_nKeys;
    return true;
}

int gcTableTemplateRowCompare::operator()(int a, int b) const
{
    const bool useEvent = m_pCompare != nullptr && !m_pCompare->GetStatements().IsEmpty();
    for (int k = 0; k < m_nKeys; ++k) {
        const gcTableColumn* column = m_pTable->GetColumn(m_columns[k]);
        int v = column != nullptr ? column->Compare(a, b) : 0;
        if (useEvent) {
            v = gcTruncateToInt(RunEvent(*m_pCompare, *m_pParams, m_columns[k], a, b, v));
        }
        if (v != 0) {
            // A comparison of -7 under direction -2 gives -1 * -1 = 1, so row a sorts after row b.
            return Sign(v) * Sign(m_directions[k]);
        }
    }
    return 0;
}

float gcTableTemplateRowCompare::RunEvent(const gcEvent& event, gcEventParams& params, int arg0, int arg1, int arg2,
                                          int arg3)
{
    if (event.GetStatements().IsEmpty() || gcEvent::s_nEnableEvents != 1) {
        return 0.0f;
    }
    gcEventStackData data;
    data.fArg[0] = static_cast<float>(arg0);
    data.fArg[1] = static_cast<float>(arg1);
    data.fArg[2] = static_cast<float>(arg2);
    data.fArg[3] = static_cast<float>(arg3);
    event.Run(params, data);
    return data.fResult;
}

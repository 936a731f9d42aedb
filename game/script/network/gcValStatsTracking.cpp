/*
 * Lets a script query the stats-tracking service and use numbers inside its XML documents as if
 * they were variables. Compute answers by code: state tests, counts, three indexed queries, or a
 * look into a document that GetDocument picks from the index, the path and the code. Set is the
 * writing side and goes through SetXmlValue to the first document. The service is fetched anew on
 * each call and may be absent, in which case reads give 0.0 and writes do nothing.
 */
#include "game/script/network/gcValStatsTracking.h"

#include "core/text/cXML.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/network/gcNetworkScript.h"
#include "net/services/nwStatsTracking.h"

#include <cstdio>

GC_DEFINE_GAME_TYPE(gcValStatsTracking, 232)

bool gcValStatsTracking::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nCode)) {
        return false;
    }
    // Only the code can fail the load; the index and path are read without testing a result.
    m_index.Read(block);
    // A path whose own record is refused is no failure of this one.
    gcExpressionFrame::ReadSlot(block, m_pPath);
    return true;
}

void gcValStatsTracking::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_index.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pPath), flags, this, visit, context, mode);
}

const cXML* gcValStatsTracking::GetDocument(const nwStatsTracking* service, char* path) const
{
    if (m_index.Get() == nullptr || static_cast<const gcStringValue*>(m_pPath) == nullptr) {
        return nullptr;
    }
    const int index = m_index.EvaluateToInt();
    gcNetworkScript::GetNarrowText(m_pPath, path, kPathSize);
    // Callers must hold a code from 7 to 12, since only the lowest bit is looked at here: 9 & 1 is
    // 1 and picks the first document, 10 & 1 is 0 and picks the second.
    return (m_nCode & 1) != 0 ? service->GetDocument(index) : service->GetSecondDocument(index);
}

float gcValStatsTracking::GetXmlValue(const nwStatsTracking* service) const
{
    // GetDocument can return before filling this buffer, so the path may be used only after the
    // null test below.
    char path[kPathSize];
    const cXML* document = GetDocument(service, path);
    if (document == nullptr) {
        return 0.0f;
    }
    // Finding without creating changes nothing in the document.
    const char* text = const_cast<cXML*>(document)->GetText(path);
    float value = 0.0f;
    // A leading number is enough: "12abc" reads as 12. Text without one makes sscanf return 0, and
    // empty text EOF, so both end in 0.0.
    if (text == nullptr || std::sscanf(text, "%f", &value) != 1) {
        return 0.0f;
    }
    return value;
}

void gcValStatsTracking::SetXmlValue(nwStatsTracking* service, float v)
{
    if (m_index.Get() == nullptr || static_cast<const gcStringValue*>(m_pPath) == nullptr) {
        return;
    }
    const int index = m_index.EvaluateToInt();
    char path[kPathSize];
    gcNetworkScript::GetNarrowText(m_pPath, path, kPathSize);
    cXML* document = service->GetDocument(index);
    if (document == nullptr) {
        return;
    }
    char number[kNumberSize];
    // "%g" keeps six significant digits, so 1234567 is stored as 1.23457e+06 and reads back as
    // 1234570.
    std::snprintf(number, sizeof(number), "%g", static_cast<double>(v));
    document->SetText(path, number, true);
}

float gcValStatsTracking::Compute() const
{
    nwStatsTracking* writable = nwStatsTracking::Get();
    if (writable == nullptr) {
        return 0.0f;
    }
    // The documents are only read here.
    const nwStatsTracking* service = writable;
    switch (m_nCode) {
    case 0:
        return writable->GetState() == 2 ? 1.0f : 0.0f;
    case 1:
        return writable->GetState() == 1 ? 1.0f : 0.0f;
    case 2:
        return writable->GetState() == 0 ? 1.0f : 0.0f;
    case 3:
        return static_cast<float>(writable->GetCount());
    case 4:
        return static_cast<float>(writable->Query4(m_index.EvaluateToInt()));
    case 5:
        return static_cast<float>(writable->Query5(m_index.EvaluateToInt()));
    case 6:
        return static_cast<float>(writable->Query6(m_index.EvaluateToInt()));
    case 7:
    case 8:
        return GetXmlValue(service);
    case 9:
    case 10:
    case 11:
    case 12: {
        char path[kPathSize];
        const cXML* document = GetDocument(service, path);
        if (document == nullptr) {
            return 0.0f;
        }
        auto* reader = const_cast<cXML*>(document);
        // The document is already chosen by odd or even code, so this only picks the question: 9
        // and 10 count elements, 11 and 12 test for an attribute. Code 12 thus tests the second
        // document.
        if (m_nCode <= 10) {
            return static_cast<float>(reader->NumElements(path));
        }
        return reader->HasAttribute(path) ? 1.0f : 0.0f;
    }
    default:
        return 0.0f;
    }
}

void gcValStatsTracking::Set(float v)
{
    nwStatsTracking* service = nwStatsTracking::Get();
    // Code 8 can be read but not assigned, as can the other codes that Compute answers.
    if (service == nullptr || m_nCode != 7) {
        return;
    }
    SetXmlValue(service, v);
}

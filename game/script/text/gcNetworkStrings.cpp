/*
 * Gives scripts texts about the network and access to entries in the stats-tracking documents. The
 * configuration value fills a local narrow buffer from one network query and widens it for the
 * caller. The stats value turns its index and path expressions into a document and a place within
 * it, then reads or writes the text there; GetPath serves both directions and relies on them to
 * check the path first.
 */
#include "game/script/text/gcNetworkStrings.h"

#include "core/text/cStringUtil.h"
#include "core/text/cXML.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcByteText.h"
#include "game/script/core/gcExpressionFrame.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwStatsTracking.h"

#include <utility>

GC_DEFINE_GAME_TYPE(gcNetworkConfigStrings, 248)
GC_DEFINE_GAME_TYPE(gcStatsTrackingStrings, 233)

bool gcNetworkConfigStrings::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nCode)) {
        return false;
    }
    m_index.Read(block);
    return true;
}

void gcNetworkConfigStrings::Get(char16_t* buffer, int capacity) const
{
    // Zero-filled so that an unknown code, or a query that writes nothing, still yields a
    // terminated empty text.
    char text[kTextSize] = {};
    switch (m_nCode) {
    case kCodeInterfaceName:
        // Only this query takes the index; the other codes never evaluate it. Passing one less
        // than the size keeps the final zero in place.
        nwNetwork::GetInterfaceName(m_index.EvaluateToInt(), text, kTextSize - 1);
        break;
    case kCodeInterfaceStatus:
        nwNetwork::GetInterfaceStatus(text, kTextSize - 1);
        break;
    case kCodeLastError:
        nwNetwork::GetLastErrorString(text, kTextSize - 1);
        break;
    case kCodeEula:
        nwNetwork::GetEULA(text, kTextSize - 1);
        break;
    default:
        break;
    }
    // Reached for every code, so an unknown one copies the empty text where other values would
    // leave the buffer alone.
    gcCopyByteText(buffer, text, capacity);
}

bool gcStatsTrackingStrings::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nMode)) {
        return false;
    }
    m_index.Read(block);
    // A path whose own record is refused is no failure of this one.
    gcExpressionFrame::ReadSlot(block, m_pPath);
    return true;
}

void gcStatsTrackingStrings::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_index.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pPath), flags, this, visit, context, mode);
}

void gcStatsTrackingStrings::GetPath(char* path) const
{
    static_assert(kTransferSize == 4096, "the path is fetched through the transfer buffer's size");
    char16_t wide[kTransferSize] = {};
    // The path pointer is used unchecked: callers must have ruled out null. They must also supply
    // room for kPathSize characters.
    static_cast<const gcStringValue*>(m_pPath)->Get(wide, kTransferSize);
    wide[kTransferSize - 1] = 0;
    cStrCopy(path, wide, kPathSize);
}

void gcStatsTrackingStrings::Get(char16_t* buffer, int capacity) const
{
    nwStatsTracking* service = nwStatsTracking::Get();
    if (service == nullptr || (m_nMode != kModeWritable && m_nMode != kModeReadOnly)) {
        return;
    }
    if (m_index.Get() == nullptr || static_cast<const gcStringValue*>(m_pPath) == nullptr) {
        return;
    }
    const int index = m_index.EvaluateToInt();
    char path[kPathSize];
    // The expressions run before the document is fetched, so no script code runs while the
    // document pointer is held.
    GetPath(path);
    const nwStatsTracking& reader = std::as_const(*service);
    const cXML* document = m_nMode == kModeWritable ? reader.GetDocument(index) : reader.GetSecondDocument(index);
    if (document == nullptr) {
        return;
    }
    // Finding without creating changes nothing in the document.
    const char* text = const_cast<cXML*>(document)->GetText(path);
    // No text at the path leaves the buffer as it was.
    if (text == nullptr) {
        return;
    }
    gcCopyByteText(buffer, text, capacity);
}

void gcStatsTrackingStrings::Set(const char16_t* text) const
{
    nwStatsTracking* service = nwStatsTracking::Get();
    // Only the writable mode may change a document; kModeReadOnly reads the second document and is
    // refused here.
    if (service == nullptr || m_nMode != kModeWritable || m_index.Get() == nullptr ||
        static_cast<const gcStringValue*>(m_pPath) == nullptr) {
        return;
    }
    const int index = m_index.EvaluateToInt();
    char path[kPathSize];
    GetPath(path);
    cXML* document = service->GetDocument(index);
    if (document == nullptr) {
        return;
    }
    char narrow[kPathSize];
    // The value shares the path's size limit, so a longer text is cut to fit.
    cStrCopy(narrow, text, kPathSize);
    document->SetText(path, narrow, true);
}

/*
 * Plays a movie by name, optionally along with a cinematic, and tells network peers about it.
 * Evaluate sends the message first, then tests whether this machine may play, settles the
 * accompanying cinematic, builds the file name and hands everything to the game. GetAccompanying
 * and NarrowName can each call the movie off by returning false. The name comes from the text
 * value if there is one, otherwise from the stored name.
 */
#include "game/script/media/gcDoPlayMovie.h"

#include "core/files/cReadBlock.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/media/gcMediaAction.h"
#include "net/gcMsgPlayMovie.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

#include <cstdio>
#include <cstring>

GC_DEFINE_GAME_TYPE(gcDoPlayMovie, 338)

gcDoPlayMovie::gcDoPlayMovie(cBase* owner)
    : gcRecordFrame(owner), m_pInitiator(this), m_param(this), m_configGroup(this), m_configEntry(this), m_pText(this)
{
}

bool gcDoPlayMovie::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const unsigned int version = block.GetVersion();
    if (!m_name.Read(block) || !block.Read(m_bSkippable)) {
        return false;
    }
    // Version 1 records hold only the name and the skippable byte. Each later block is read just
    // when the version has it, and skipped members stay as constructed; version 3, for example,
    // has an entry index and text but no group index.
    if (version >= 2) {
        if (!block.Read(m_nMode)) {
            return false;
        }
        m_cinematic.Read(block, pool);
        m_externalCinematic.Read(block, pool);
        if (!m_streamedCinematic.Read(block)) {
            return false;
        }
        gcExpressionFrame::ReadMembers(block, pool, m_pInitiator, m_param);
    }
    if (version >= 4) {
        m_configGroup.Read(block);
    }
    if (version >= 3) {
        gcExpressionFrame::ReadMembers(block, pool, m_configEntry, m_pText);
    }
    return true;
}

void gcDoPlayMovie::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(m_cinematic.Get(), flags, this, visit, context, mode);
    gcVisitChild(m_externalCinematic.Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(m_pInitiator), flags, this, visit, context, mode);
    m_param.VisitReferences(flags, this, visit, context, mode);
    m_configGroup.VisitReferences(flags, this, visit, context, mode);
    m_configEntry.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pText), flags, this, visit, context, mode);
}

// Writes text into name as single bytes, keeping the low byte of each unit, so name needs room for
// kMaxNameLength characters and a terminator. Longer text is cut. The path tests run on the
// narrowed bytes because those form the path: U+012E narrows to 0x2E, a dot, and counts as one.
bool gcDoPlayMovie::NarrowName(const char16_t* text, char* name)
{
    int length = 0;
    while (length < kMaxNameLength && text[length] != u'\0') {
        name[length] = static_cast<char>(text[length] & 0xFF);
        // A nonzero unit can narrow to zero, as 0x0100 does; the name ends there.
        if (name[length] == '\0') {
            break;
        }
        ++length;
    }
    name[length] = '\0';
    // The name becomes a path under the movie folder: it may not leave it.
    if (name[0] == '/' || name[0] == '\\') {
        return false;
    }
    for (const char* segment = name; *segment != '\0';) {
        // Each run between separators is one segment, and only a segment of exactly two dots is
        // refused. "a/../b" gives sizes 1 and 2 and fails at the second; "a..b" is one segment of
        // size 4 and passes.
        const std::size_t size = std::strcspn(segment, "/\\");
        if (size == 2 && segment[0] == '.' && segment[1] == '.') {
            return false;
        }
        segment += size;
        // Steps over a separator but not over the terminator, which would carry the scan past the
        // end of the name.
        if (*segment != '\0') {
            ++segment;
        }
    }
    return true;
}

// Returns false when the mode asks for a cinematic that cannot be had, and the movie is then not
// played. Other modes return true with a null cinematic and a zero GUID, which means the movie
// plays alone.
bool gcDoPlayMovie::GetAccompanying(gcCinematic*& cinematic, cGUID& queued) const
{
    cinematic = nullptr;
    queued = cGUID();
    switch (m_nMode) {
    case kCinematic:
        cinematic = gcMediaAction::GetCinematic(m_cinematic);
        return cinematic != nullptr;
    case kExternalCinematic:
        cinematic = gcMediaAction::GetExternalCinematic(m_externalCinematic);
        return cinematic != nullptr;
    case kStreamedCinematic:
        if (m_streamedCinematic.IsNull() || gcMap::Get() == nullptr) {
            return false;
        }
        // The streamed cinematic is queued here, before the movie is started. There is no
        // gcCinematic pointer to give for it, so the caller gets the kCurrentStreamedCinematic
        // constant and the GUID that was queued.
        gcMap::Get()->QueueStreamedCinematic(m_streamedCinematic);
        queued = m_streamedCinematic;
        cinematic = gcGame::kCurrentStreamedCinematic;
        return true;
    case kConfigEntry: {
        const gcStreamedCinematicConfig* entry = gcMediaAction::GetConfigEntry(this, m_configGroup, m_configEntry);
        if (entry == nullptr || gcMap::Get() == nullptr) {
            return false;
        }
        gcMap::Get()->QueueStreamedCinematic(entry->m_guid);
        queued = entry->m_guid;
        cinematic = gcGame::kCurrentStreamedCinematic;
        return true;
    }
    default:
        return true;
    }
}

float gcDoPlayMovie::Evaluate() const
{
    // Peers hear of the movie even when this machine then does not play it.
    if (gcExpressionFrame::PassesNetworkRoleTest(false)) {
        gcNetGame::SendToAll(nwConnection::kReliable, gcMsgPlayMovie(m_name, m_bSkippable), 1, 0);
        if (nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket())) {
            socket->FlushAll();
        }
    }
    // Sending and playing are tested separately: with true, a client also passes while a
    // full-screen streamed cinematic is in progress.
    if (!gcExpressionFrame::PassesNetworkRoleTest(true)) {
        return 0.0f;
    }
    const cHandle initiator = gcMediaAction::GetInitiator(m_pInitiator);
    gcCinematic* cinematic = nullptr;
    cGUID queued;
    if (!GetAccompanying(cinematic, queued)) {
        return 0.0f;
    }
    char name[kMaxNameLength + 1];
    if (m_pText != nullptr) {
        char16_t text[kTextCapacity] = {};
        m_pText->Get(text, kTextCapacity);
        // NarrowName scans for a terminator, so the last unit is set to zero whatever Get wrote.
        text[kTextCapacity - 1] = u'\0';
        if (!NarrowName(text, name)) {
            return 0.0f;
        }
    } else {
        // Cuts a stored name that is too long to kMaxNameLength characters and terminates it.
        std::snprintf(name, sizeof(name), "%s", m_name.Get());
    }
    const float param = gcExpressionFrame::Evaluate(m_param.Get());
    // The parameter has been evaluated by now even if there is no game. PlayMovie's result is kept
    // only in s_nLastResult; the statement itself still gives 0.0.
    if (gcGame::s_pGame != nullptr) {
        ++s_nPlayed;
        s_nLastResult = gcGame::s_pGame->PlayMovie(name, m_bSkippable, cinematic, initiator, param, queued);
    }
    return 0.0f;
}

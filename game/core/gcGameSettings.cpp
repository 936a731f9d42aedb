#include "game/core/gcGameSettings.h"

#include "core/files/cReadBlock.h"
#include "engine/platform/eMemCard.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "platform/os/StandInRecord.h"

#include <cstdio>
#include <type_traits>

GC_DEFINE_GAME_TYPE(gcGameSettings, 435)

namespace {

template <class TArray>
void VisitSets(const TArray& sets, unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
               unsigned int mode)
{
    const int n = sets.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(sets[i], flags, holder, visit, context, mode);
    }
}

template <class T>
void VisitHandles(const cArray<cHandleT<T>>& handles, unsigned int flags, cBase* holder, cBase::VisitFunc visit,
                  void* context, unsigned int mode)
{
    const int n = handles.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(static_cast<const cHandle&>(handles[i]).Get(), flags, holder, visit, context, mode);
    }
}

} // namespace

gcGameSettings::gcGameSettings(cBase* owner)
    : cBase(owner), m_floatSets1(this), m_stringSets1(this), m_floatSets2(this), m_stringSets2(this),
      m_floatSets3(this), m_stringSets3(this), m_profiles(this), m_profile1(this), m_profile2(this)
{
}

gcGameSettings* gcGameSettings::Get()
{
    return gcGame::s_pGame != nullptr ? gcGame::s_pGame->m_pSettings : nullptr;
}

void gcGameSettings::AssignCopy(const cBase* source)
{
    const gcGameSettings& other = *static_cast<const gcGameSettings*>(source);
    if (&other == this) {
        return;
    }
    m_floatSets1 = other.m_floatSets1;
    m_stringSets1 = other.m_stringSets1;
    m_tableTemplates1 = other.m_tableTemplates1;
    m_floatSets2 = other.m_floatSets2;
    m_stringSets2 = other.m_stringSets2;
    m_tableTemplates2 = other.m_tableTemplates2;
    m_floatSets3 = other.m_floatSets3;
    m_stringSets3 = other.m_stringSets3;
    m_nStateFlags = other.m_nStateFlags;
    m_nStateWord1 = other.m_nStateWord1;
    m_nStateWord2 = other.m_nStateWord2;
    m_nStateWord3 = other.m_nStateWord3;
    m_profileHeaders = other.m_profileHeaders;
    m_entry1 = other.m_entry1;
    m_entry2 = other.m_entry2;
    m_profiles = other.m_profiles;
    m_profile1 = other.m_profile1;
    m_profile2 = other.m_profile2;
    m_saveGameHeaders = other.m_saveGameHeaders;
    m_nStateWord4 = other.m_nStateWord4;
    m_flags = other.m_flags;
    m_byteArrays = other.m_byteArrays;
    m_nStateWord5 = other.m_nStateWord5;
    m_string1 = other.m_string1;
    m_string2 = other.m_string2;
    m_nValue64[0] = other.m_nValue64[0];
    m_nValue64[1] = other.m_nValue64[1];
}

void gcGameSettings::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    VisitSets(m_floatSets1, flags, this, visit, context, mode);
    VisitSets(m_stringSets1, flags, this, visit, context, mode);
    VisitHandles(m_tableTemplates1, flags, this, visit, context, mode);
    VisitSets(m_floatSets2, flags, this, visit, context, mode);
    VisitSets(m_stringSets2, flags, this, visit, context, mode);
    VisitHandles(m_tableTemplates2, flags, this, visit, context, mode);
    gcVisitChild(static_cast<const cHandle&>(m_string1.GetOwnerHandle()).Get(), flags, this, visit, context, mode);
    gcVisitChild(static_cast<const cHandle&>(m_string2.GetOwnerHandle()).Get(), flags, this, visit, context, mode);
    VisitSets(m_floatSets3, flags, this, visit, context, mode);
    VisitSets(m_stringSets3, flags, this, visit, context, mode);
}

namespace {

// Whether the rest of the block holds count entries of at least minBytes each.
bool BlockHolds(cReadBlock& block, unsigned int count, unsigned int minBytes)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position <= block.GetEnd() && count <= (block.GetEnd() - position) / minBytes;
}

// A reference record; kept only when it names an object of the class of type id (not built yet
// as a class of its own).
cHandle ReadHandleOf(cReadBlock& block, cMemPool* pool, unsigned int typeId)
{
    cHandle handle;
    handle.Read(block, pool);
    const cObject* object = handle.Get();
    const cType* type = gcGameTypes::Register(typeId);
    return object != nullptr && type != nullptr && object->IsA(type) ? handle : cHandle();
}

// A table list: a count, then a reference per table (each record at least 4 bytes).
bool ReadTables(cReadBlock& block, cMemPool* pool, cArray<cHandleT<gcTableTemplate>>& tables)
{
    unsigned int count = 0;
    if (!block.Read(count) || !BlockHolds(block, count, 4) ||
        !tables.SetSize(static_cast<int>(count), cHandleT<gcTableTemplate>())) {
        return false;
    }
    for (int i = 0; i < tables.GetSize(); ++i) {
        tables[i] = cHandleT<gcTableTemplate>(ReadHandleOf(block, pool, 534));
    }
    return true;
}

// A string reference: the string table's record, then the string's sub-handle.
gcGameSettings::gcStringRef ReadStringRef(cReadBlock& block, cMemPool* pool)
{
    const cHandle table = ReadHandleOf(block, pool, 284);
    unsigned int sub = 0;
    block.Read(sub);
    using Sub = std::remove_cvref_t<decltype(gcGameSettings::gcStringRef().GetSubHandle())>;
    return gcGameSettings::gcStringRef(cHandleT<gcStringTable>(table), Sub(sub));
}

// Sets the wide title text from an 8-bit one, zero-filling the rest.
void SetTitle(char16_t (&title)[gcProfile::kTextLength], const char* text)
{
    int i = 0;
    for (; text[i] != '\0' && i < gcProfile::kTextLength - 1; ++i) {
        title[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
    for (; i < gcProfile::kTextLength; ++i) {
        title[i] = 0;
    }
}

// Names a profile and gives both its titles the same text.
void NameProfile(gcProfile& profile, const char* name, const char* title)
{
    profile.SetName(name);
    SetTitle(profile.m_text1, title);
    SetTitle(profile.m_text2, title);
}

} // namespace

bool gcGameSettings::Read(cFile& file, cMemPool* pool)
{
    const unsigned int start = file.GetCurrentPos();
    {
        cReadBlock block(file, 9);
        const unsigned int version = block.GetVersion();
        if (version >= 4 && version <= 9 && ReadBlock(block, version, pool)) {
            Reset(pool, false);
            return true;
        }
        block.Skip();
    }
    file.SetCurrentPos(start);
    return false;
}

bool gcGameSettings::ReadBlock(cReadBlock& block, unsigned int version, cMemPool* pool)
{
    unsigned int profiles = 0;
    unsigned int saveGames = 0;
    unsigned int captures = 1;
    block.Read(profiles);
    block.Read(saveGames);
    if (version >= 8) {
        block.Read(captures);
    }
    // Profiles are made and capture buffers sized at the reset: a count with bit 31 set is damage.
    if (static_cast<int>(profiles) < 0 || static_cast<int>(saveGames) < 0 || static_cast<int>(captures) < 0) {
        return false;
    }
    m_profiles.SetSize(static_cast<int>(profiles));
    m_saveGameHeaders.RemoveAll();
    m_saveGameHeaders.SetSize(static_cast<int>(saveGames), gcSaveGameHeader());
    m_byteArrays.RemoveAll();
    m_byteArrays.SetSize(static_cast<int>(captures), cArray<unsigned char>());
    m_flags.RemoveAll();
    m_flags.SetSize(static_cast<int>(captures), false);

    bool ok = m_floatSets1.Read(block) && m_stringSets1.Read(block);
    if (ok && version >= 7) {
        ok = ReadTables(block, pool, m_tableTemplates1);
    }
    if (ok && version >= 5) {
        ok = m_floatSets2.Read(block) && m_stringSets2.Read(block);
    }
    if (ok && version >= 7) {
        ok = ReadTables(block, pool, m_tableTemplates2);
    }
    unsigned int variables = 0;
    // An entry is a reference record and a sub-handle.
    if (!ok || !block.Read(variables) || !BlockHolds(block, variables, 8)) {
        return false;
    }
    // There are two places for header variables; further entries are read past.
    for (unsigned int i = 0; i < variables; ++i) {
        cHandleT<gcEnumeration> enumeration;
        enumeration.Read(block, pool);
        unsigned int entry = 0;
        block.Read(entry);
        if (i < 2) {
            using Sub = std::remove_cvref_t<decltype(gcEntryRef().GetSubHandle())>;
            (i == 0 ? m_entry1 : m_entry2) = gcEntryRef(enumeration, Sub(entry));
        }
    }
    if (version >= 6) {
        m_string1 = ReadStringRef(block, pool);
        m_string2 = ReadStringRef(block, pool);
    }
    if (version >= 9) {
        ok = m_floatSets3.Read(block) && m_stringSets3.Read(block);
    }
    return ok;
}

void gcGameSettings::Reset(cMemPool* pool, bool)
{
    const gcConfig* config = gcConfig::s_pInstance;
    const long long configured =
        config != nullptr ? static_cast<long long>(config->m_gameCaptureSize) + config->m_mapCaptureSize : 0;
    const int captureSize = configured > 0 && configured < 0x7FFFFFFF ? static_cast<int>(configured) : 0;
    for (int i = 0; i < m_byteArrays.GetSize(); ++i) {
        if (m_byteArrays[i].GetSize() != captureSize) {
            m_byteArrays[i].SetSize(captureSize, 0);
        }
    }
    m_flags.SetSize(m_byteArrays.GetSize(), false);
    if (m_profileHeaders.GetSize() != kNumProfileHeaders) {
        m_profileHeaders.SetSize(kNumProfileHeaders, gcProfileHeader());
    }
    m_floatSets1.Reset(pool);
    m_stringSets1.Reset(pool);
    m_floatSets2.Reset(pool);
    m_stringSets2.Reset(pool);
    m_floatSets3.Reset(pool);
    m_stringSets3.Reset(pool);

    NameProfile(m_profile1, "Vexal0", "Global");
    for (int i = 0; i < m_profiles.GetSize(); ++i) {
        if (m_profiles[i] == nullptr) {
            m_profiles[i] = static_cast<gcProfile*>(cNewObject<gcProfile>(pool, this));
        }
        if (gcProfile* profile = m_profiles[i]) {
            char name[24];
            std::snprintf(name, sizeof(name), "Profile%i", i + 1);
            NameProfile(*profile, name, name);
        }
    }
    eMemCard::s_nMaxDirectories = m_profiles.GetSize();
}

void gcGameSettings::ProfileList()
{
    platform::RecordCall("gcGameSettings::ProfileList");
}

void gcGameSettings::SaveGameCapture()
{
    platform::RecordCall("gcGameSettings::SaveGameCapture");
    m_nStateFlags &= ~kCaptureRequested;
}

void gcGameSettings::SaveGameRestore()
{
    platform::RecordCall("gcGameSettings::SaveGameRestore");
    m_nStateFlags &= ~kRestoreRequested;
}

void gcGameSettings::SaveGameRestore(int index)
{
    char name[48];
    std::snprintf(name, sizeof(name), "gcGameSettings::SaveGameRestore(%d)", index);
    platform::RecordCall(name);
    m_nStateFlags &= ~kRestorePending;
}

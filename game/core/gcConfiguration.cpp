#include "game/core/gcConfiguration.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigWii.h"
#include "core/objects/cPlatform.h"
#include "core/objects/eConfigBase.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGameTypes.h"
#include "net/network/nwConfigBase.h"

GC_DEFINE_GAME_TYPE(gcConfiguration, 440)

gcConfiguration* gcConfiguration::s_pInstance = nullptr;

gcConfiguration::gcConfiguration(cBase* owner) : cObject(owner), m_children()
{
    s_pInstance = this;
    SetName(GetPlatformRootName(cGetCurrentPlatform()));
    OnNameChanged();
    SetGUID(cGUID(1, 1));
    // Children are made where the root lives; one that cannot be allocated stays absent.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    for (int i = 0; i < kNumChildren; ++i) {
        m_children[i] = NewChild(i, pool);
    }
}

gcConfiguration::~gcConfiguration()
{
    for (int i = kNumChildren - 1; i >= 0; --i) {
        DeleteChild(i);
    }
    // Another root may have become current meanwhile; it stays so.
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
}

gcConfiguration* gcConfiguration::Create()
{
    delete s_pInstance;
    return new (cMemPool::AllocGlobalPool()) gcConfiguration(nullptr);
}

bool gcConfiguration::LoadPlatform()
{
    gcConfiguration* root = Create();
    if (root == nullptr) {
        return false;
    }
    if (!root->Load()) {
        root->AddFlags(kFlagPlatform);
        return false;
    }
    return true;
}

const cType* gcConfiguration::GetCoreConfigType()
{
    return cConfigWii::Type();
}

const cType* gcConfiguration::GetEngineConfigType()
{
    return eConfigBase::Type();
}

const cType* gcConfiguration::GetNetworkConfigType()
{
    return nwConfigBase::Type();
}

const cType* gcConfiguration::GetChildType(int i)
{
    switch (i) {
    case kCore:
        return GetCoreConfigType();
    case kEngine:
        return GetEngineConfigType();
    case kNetwork:
        return GetNetworkConfigType();
    case kGame:
        return gcConfig::Type();
    default:
        return nullptr;
    }
}

const char* gcConfiguration::GetPlatformRootName(int platform)
{
    static const char* const kNames[] = {"pc", "gc", "xbox", "ps2", "psp", "pcr", "ps3", "x360", "wii"};
    return platform >= 0 && platform < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])) ? kNames[platform] : "";
}

cBase* gcConfiguration::NewChild(int i, cMemPool* pool)
{
    if (i == kGame) {
        return cNewObject<gcConfig>(pool, this);
    }
    const cType* type = GetChildType(i);
    return type != nullptr && type->GetNewFunc() != nullptr ? type->GetNewFunc()(pool, this) : nullptr;
}

void gcConfiguration::DeleteChild(int i)
{
    delete m_children[i];
    m_children[i] = nullptr;
}

namespace {

// The class a record in slot i must be made as: the expected class's configuration family. Data may name
// any class, and some (a game, a map) take over shared state as soon as they are made.
const cType* GetChildFamilyType(int i)
{
    switch (i) {
    case gcConfiguration::kCore:
        return cConfigBase::Type();
    case gcConfiguration::kEngine:
        return eConfigBase::Type();
    case gcConfiguration::kNetwork:
        return nwConfigBase::Type();
    default:
        return gcConfig::Type();
    }
}

} // namespace

bool gcConfiguration::Read(cFile& file, cMemPool* pool)
{
    const bool wasCurrent = s_pInstance == this;
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    bool ok = true;
    for (int i = 0; i < kNumChildren; ++i) {
        // A record of another class of the slot's family replaces the child, and one outside the family
        // is skipped unmade and empties the slot; Reset puts the expected class back. A record that fails
        // leaves the file at its own block's end, so the records after it are still read from theirs; one
        // that ran past the root's block leaves nothing here to read, and the children after it keep what
        // they hold.
        ok = block.ReadBase(pool, this, m_children[i], GetChildFamilyType(i)) && ok;
        if (block.IsPastEnd()) {
            ok = false;
            break;
        }
    }
    Reset(pool, false);
    // A child that reads less than its record holds must not put the rest out of step.
    block.Skip();
    // Records made while reading (a nested root, children of other classes) made themselves the
    // live ones and cleared that on deletion; this root and its children are what was loaded.
    if (wasCurrent) {
        s_pInstance = this;
        MakeChildrenLive();
    }
    return ok;
}

void gcConfiguration::Reset(cMemPool* pool, bool flag)
{
    // The game configuration is checked like the others: code reads it as a gcConfig.
    for (int i = 0; i < kNumChildren; ++i) {
        if (m_children[i] == nullptr || !m_children[i]->IsExactlyA(GetChildType(i))) {
            DeleteChild(i);
            m_children[i] = NewChild(i, pool);
        }
        if (m_children[i] != nullptr) {
            m_children[i]->Reset(pool, flag);
        }
    }
}

namespace {

// The live record of class T: the new child of a slot whose old child was live, else unchanged.
template <class T> void PassLive(T*& live, bool wasChild, cBase* child)
{
    if (wasChild) {
        live = dcast<T*>(child);
    }
}

} // namespace

void gcConfiguration::AssignCopy(const cBase* source)
{
    const gcConfiguration* other = dcast<const gcConfiguration*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    // Each root owns its children: sharing them would have both roots delete them. The copies
    // make themselves live as they are made; which configuration is live does not change, except
    // that a live child replaced here passes that on to its copy.
    cConfigBase* liveCore = cConfigBase::s_pInstance;
    eConfigBase* liveEngine = eConfigBase::s_pInstance;
    nwConfigBase* liveNetwork = nwConfigBase::s_pInstance;
    gcConfig* liveGame = gcConfig::s_pInstance;
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    for (int i = 0; i < kNumChildren; ++i) {
        const cBase* before = m_children[i];
        const bool core = before != nullptr && before == liveCore;
        const bool engine = before != nullptr && before == liveEngine;
        const bool network = before != nullptr && before == liveNetwork;
        const bool game = before != nullptr && before == liveGame;
        DeleteChild(i);
        if (other->m_children[i] != nullptr) {
            m_children[i] = other->m_children[i]->Copy(pool, this);
        }
        PassLive(liveCore, core, m_children[i]);
        PassLive(liveEngine, engine, m_children[i]);
        PassLive(liveNetwork, network, m_children[i]);
        PassLive(liveGame, game, m_children[i]);
    }
    cConfigBase::s_pInstance = liveCore;
    eConfigBase::s_pInstance = liveEngine;
    nwConfigBase::s_pInstance = liveNetwork;
    gcConfig::s_pInstance = liveGame;
}

void gcConfiguration::MakeChildrenLive()
{
    if (cConfigBase* core = dcast<cConfigBase*>(m_children[kCore])) {
        cConfigBase::s_pInstance = core;
    }
    if (eConfigBase* engine = dcast<eConfigBase*>(m_children[kEngine])) {
        eConfigBase::s_pInstance = engine;
    }
    if (nwConfigBase* network = dcast<nwConfigBase*>(m_children[kNetwork])) {
        nwConfigBase::s_pInstance = network;
    }
    if (gcConfig* game = dcast<gcConfig*>(m_children[kGame])) {
        gcConfig::s_pInstance = game;
    }
}

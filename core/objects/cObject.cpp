/*
 * Gives resource objects their paths, their loading from data files and their flag bookkeeping.
 * Load derives the path from type, GUID and flags, opens an outer block, steps over the header
 * with ReadHeader and hands the rest to the virtual Read, which nests the name block inside its
 * own. The flags tie these parts together: they choose the path's subdirectories, record that
 * loading ran and carry the marks that VisitReferences sets and WillBeDeleted tests. The GUID and
 * the path flags must therefore be set before Load.
 */
#include "core/objects/cObject.h"

#include "core/objects/cFactory.h"
#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/files/cFilename.h"
#include "core/objects/cGroup.h"
#include "core/text/cLanguage.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cPlatform.h"
#include "core/files/cReadBlock.h"
#include "core/text/cStr.h"

SNOW_DEFINE_ABSTRACT_TYPE(cObject, cNamed, 3)

namespace {

// Keeps null pointers away from %s, which printf-style formatting leaves undefined; a missing
// directory or extension becomes empty text.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Set starts the path afresh and the appends fix its order: with both switches on it is
// root/directory/platform/language/guid.extension.
void BuildPath(const char* root, const cType* type, const cGUID& guid, bool platform, bool language, cStr* out)
{
    char guidText[cGUID::kTextSize];
    guid.GetText(guidText);
    out->Set("%s/%s/", root, OrEmpty(type != nullptr ? type->GetDataDirectory() : nullptr));
    if (platform) {
        out->Append("%s/", cObject::GetPlatformName(cGetCurrentPlatform()));
    }
    if (language) {
        out->Append("%s/", cLanguage::GetLanguageShortName(cLanguage::s_languages[0]));
    }
    out->Append("%s.%s", guidText, OrEmpty(type != nullptr ? type->GetFileExtension() : nullptr));
}

} // namespace

cObject::cObject(cBase* owner)
    : cNamed(owner), m_guid(), m_flags(0), m_memorySize(0), m_handle(), m_pNextInGroup(nullptr),
      m_pPrevInGroup(nullptr), m_pNextKey(nullptr), m_pPrevKey(nullptr)
{
}

cObject::~cObject()
{
    // Only a group links objects, and it owns what it links.
    if (m_pNextInGroup != nullptr) {
        if (cGroup* group = dcast<cGroup*>(GetOwner())) {
            group->Unlink(this);
        }
    }
    if (!m_handle.IsNull()) {
        cManager::Remove(this);
    }
}

cObject& cObject::operator=(const cObject& other)
{
    cNamed::operator=(other);
    // Merged, not assigned: a target that already has the property flag keeps it when the source
    // lacks it.
    AddFlags(other.GetFlags() & kFlagProperty);
    return *this;
}

cBase* cObject::Copy(cMemPool* pool, cBase*) const
{
    // Only a factory can give the copy a group and a handle; a pool without one yields no copy.
    cFactory* factory = pool != nullptr ? static_cast<cFactory*>(pool->GetOwner()) : nullptr;
    if (factory == nullptr) {
        return nullptr;
    }
    return factory->CopyObject(this, cGUID::Generate());
}

void cObject::SetDirty() {}

bool cObject::IsEditable() const
{
    // The flag and type tests come first, so the file system is asked only about an object that
    // could be editable.
    if (HasFlags(kFlagNotEditable | kFlagNotLoaded) || !GetType()->IsExternal()) {
        return false;
    }
    cStr path;
    GetFilename(&path);
    return !cFileSystem::IsReadOnly(path);
}

bool cObject::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if ((version != 1 && version != 2) || !cNamed::Read(file, pool)) {
        block.Skip();
        return false;
    }
    if (version == 2) {
        unsigned short word = 0;
        if (!block.Read(word)) {
            block.Skip();
            return false;
        }
        // The stored word decides these two flags afresh, so their old values go first; its other
        // bits can only add flags. Version 1 has no word and leaves both as they were.
        ClearFlags(kFlagNotEditable | kFlagProperty);
        AddFlags(word);
    }
    if (file.IsPacked()) {
        AddFlags(kFlagPacked);
    }
    return block.Finish();
}

void cObject::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int)
{
    // The callback runs before the mark, so it can still tell from the object's bits whether an
    // earlier visit reached it.
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    // Objects outside the instance table are never cleaned, so they need no mark.
    if (!m_handle.IsNull()) {
        AddFlags(flags & kVisitMask);
    }
}

bool cObject::Load()
{
    cStr path;
    GetFilename(&path);
    cFile file;
    if (!file.Open(path)) {
        return false;
    }
    bool ok = false;
    {
        cReadBlock outer(file, 1);
        cFileInfo info;
        // The header's values are dropped here; the call is needed to bring the file to the
        // object's data.
        ReadHeader(file, &info);
        // Read sets the packed flag again when this file is packed, so a reload from a loose file
        // does not keep the old one.
        ClearFlags(kFlagPacked);
        ok = Read(file, cMemPool::GetPoolFromPtr(this));
        // Whatever Read consumed, the file ends with the outer block.
        outer.Skip();
        AddFlags(kFlagLoaded);
    }
    file.Close(true);
    return ok;
}

void cObject::GetExternalDependency(int, cFilename*) const {}

int cObject::GetNumExternalDependencies() const
{
    return 0;
}

void* cObject::GetUserData() const
{
    return nullptr;
}

bool cObject::ReadHeader(cFile& file, cFileInfo* info)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if (version != 1 && version != 2) {
        block.Skip();
        return false;
    }
    // Read aside: a header shorter than its fields would hand over words of the object's data (a
    // memory size the loader reserves), so the record takes the fields only when the header held them.
    cFileInfo read = *info;
    unsigned int ignored = 0;
    unsigned int headerWord = 0;
    bool ok = block.Read(ignored) && block.Read(headerWord) && block.Read(read.m_wordA) && read.m_name.Read(block) &&
              block.Read(read.m_wordB) && block.Read(read.m_preset);
    if (ok && version >= 2) {
        ok = block.Read(read.m_memorySize);
    }
    read.m_headerWord = static_cast<unsigned short>(headerWord);
    // The object's data follows the header's end, wherever the fields above stopped.
    ok = block.Finish() && ok;
    if (ok) {
        *info = read;
    }
    return ok;
}

bool cObject::GetFileInfo(const char* path, cFileInfo* info)
{
    cFile file;
    if (!file.Open(path)) {
        return false;
    }
    {
        cReadBlock outer(file, 1);
        // A refused header still gives true, with info as the caller set it.
        ReadHeader(file, info);
        outer.Skip();
    }
    file.Close(false);
    return true;
}

void cObject::BuildFilename(const cType* type, const cGUID& guid, bool platform, bool language, cStr* out)
{
    BuildPath(cFile::s_dataDir, type, guid, platform, language, out);
}

void cObject::GetLocalizedFilename(const cType* type, const cGUID& guid, cStr* out)
{
    char guidText[cGUID::kTextSize];
    guid.GetText(guidText);
    out->Set("%s/%s/%s/%s.loc", cFile::s_dataDir.c_str(), OrEmpty(type != nullptr ? type->GetDataDirectory() : nullptr),
             cLanguage::GetLanguageShortName(cLanguage::s_languages[0]), guidText);
}

bool cObject::GetNameFromGUID(const cGUID& guid, const cType*, bool, bool, cName* out)
{
    char guidText[cGUID::kTextSize];
    guid.GetText(guidText);
    out->SetText(guidText);
    return true;
}

bool cObject::WillBeDeleted(const cBase* object, const cMemPool* pool, unsigned int bits)
{
    if (object == nullptr) {
        return false;
    }
    if (pool != nullptr && pool->Contains(object)) {
        return true;
    }
    if (bits == 0) {
        return false;
    }
    // Visit bits exist only on a cObject, so any other object is judged by its nearest owner that
    // is one; without such an owner it counts as staying.
    const cBase* current = object;
    while (current != nullptr && dcast<const cObject*>(current) == nullptr) {
        current = current->GetOwner();
    }
    if (current == nullptr) {
        return false;
    }
    // With bits 0x0600, an object marked 0x0200 is going away, one marked 0x0A00 stays because
    // 0x0800 lies outside bits, and an unmarked one stays too.
    const unsigned int visited = static_cast<const cObject*>(current)->GetFlags() & kVisitMask;
    return visited != 0 && (visited & ~bits) == 0;
}

const char* cObject::GetPlatformName(int platform)
{
    // Indexed by platform id, so the order is fixed: inserting a name would shift the directories
    // of the ids after it. Id 1 gives "gc".
    static const char* const kNames[] = {"pc", "gc", "xbox", "ps2", "psp", "pcr", "ps3", "x360", "wii"};
    return platform >= 0 && platform < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])) ? kNames[platform] : "???";
}

void cObject::GetFilename(cStr* out) const
{
    BuildPath(cFile::s_dataDir, GetType(), m_guid, HasFlags(kFlagPlatform), HasFlags(kFlagLocalized), out);
}

// The separator after the root remains, so the result starts with a slash.
void cObject::GetRelativeFilename(cStr* out) const
{
    // Built against an empty root directly, so the shared data root is never touched.
    BuildPath("", GetType(), m_guid, HasFlags(kFlagPlatform), HasFlags(kFlagLocalized), out);
}

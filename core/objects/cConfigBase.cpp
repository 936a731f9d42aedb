#include "core/objects/cConfigBase.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"

#include <cstring>

cConfigBase* cConfigBase::s_pInstance = nullptr;

SNOW_DEFINE_TYPE_MEMBERS_(cConfigBase, cBase, 650, &cConfigBase::New)

cBase* cConfigBase::New(cMemPool* pool, cBase* owner)
{
    cConfigBase* config = static_cast<cConfigBase*>(cNewObject<cConfigBase>(pool, owner));
    if (config != nullptr) {
        s_pInstance = config;
    }
    return config;
}

cConfigBase::cConfigBase(cBase* owner) : cBase(owner), m_companyName("Quarrystone"), m_productName("Snowvale")
{
    for (int i = 0; i < kLanguageCount; ++i) {
        m_textLanguages[i] = i == 0;
        m_voiceLanguages[i] = i;
    }
}

cConfigBase::~cConfigBase()
{
    // Only the live record clears the static: deleting an old record after its replacement was made
    // must not leave the program without a configuration.
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
}

void cConfigSkipBytes(cFile& file, unsigned long long count)
{
    const unsigned long long target = file.GetCurrentPos() + count;
    file.SetCurrentPos(target < 0xFFFFFFFFull ? static_cast<unsigned int>(target) : 0xFFFFFFFFu);
}

namespace {

// A text stored as its whole 256-byte storage; kept terminated whatever the bytes hold.
void ReadText(cFile& file, char (&bytes)[cStr::kSize])
{
    file.Read(bytes, cStr::kSize);
    bytes[cStr::kSize - 1] = 0;
}

} // namespace

bool cConfigBase::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cBase::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The names and the count must lie in the block, and so must the entries the count announces: read
    // on, a longer count would take its entries from the records after this one. Such a record is
    // refused whole, before anything is kept.
    if (block.GetBytesLeft() < 2 * cStr::kSize + 4) {
        block.Skip();
        return false;
    }
    char company[cStr::kSize] = {};
    char product[cStr::kSize] = {};
    ReadText(file, company);
    ReadText(file, product);
    unsigned int count = 0;
    block.Read(count);
    const unsigned long long entryBytes = count > 0 ? 5ull * count : 0;
    if (entryBytes > block.GetBytesLeft()) {
        block.Skip();
        return false;
    }
    cStrCopy(m_companyName.GetBuffer(), company, cStr::kSize);
    cStrCopy(m_productName.GetBuffer(), product, cStr::kSize);
    // Entries past the twelve languages are read over, never stored.
    const unsigned int kept = count < static_cast<unsigned int>(kLanguageCount) ? count : kLanguageCount;
    for (unsigned int i = 0; i < kept; ++i) {
        bool supported = m_textLanguages[i];
        block.Read(supported);
        m_textLanguages[i] = supported;
    }
    cConfigSkipBytes(file, count - kept);
    if (count > 0) {
        for (unsigned int i = 0; i < kept; ++i) {
            block.Read(m_voiceLanguages[i]);
        }
        cConfigSkipBytes(file, 4ull * (count - kept));
    }
    return block.Finish();
}

void cConfigBase::AssignCopy(const cBase* source)
{
    if (const cConfigBase* other = dcast<const cConfigBase*>(source)) {
        m_companyName = other->m_companyName;
        m_productName = other->m_productName;
        std::memcpy(m_textLanguages, other->m_textLanguages, sizeof(m_textLanguages));
        std::memcpy(m_voiceLanguages, other->m_voiceLanguages, sizeof(m_voiceLanguages));
    }
}

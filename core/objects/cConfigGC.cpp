#include "core/objects/cConfigGC.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"

#include <cstring>

SNOW_DEFINE_TYPE_MEMBERS_(cConfigGC, cConfigBase, 655, &cConfigGC::New)

cBase* cConfigGC::New(cMemPool* pool, cBase* owner)
{
    cConfigGC* config = static_cast<cConfigGC*>(cNewObject<cConfigGC>(pool, owner));
    if (config != nullptr) {
        s_pInstance = config;
    }
    return config;
}

cConfigGC::cConfigGC(cBase* owner) : cConfigBase(owner), m_makerCode(), m_productCodes()
{
    std::memcpy(m_makerCode, "7Q", 3);
    for (auto& code : m_productCodes) {
        std::memcpy(code, "ZPWA", 5);
    }
}

namespace {

// Reads a code of count bytes into a field of size bytes: at most size - 1 are kept and terminated,
// the rest are consumed. An empty code leaves the field as it was.
void ReadCode(cFile& file, char* field, int size, unsigned long long count)
{
    if (count == 0) {
        return;
    }
    const unsigned long long keep = count < static_cast<unsigned long long>(size - 1) ? count : size - 1;
    char code[cConfigGC::kProductCodeSize] = {};
    file.Read(code, static_cast<unsigned int>(keep));
    std::memcpy(field, code, static_cast<std::size_t>(size));
    cConfigSkipBytes(file, count - keep);
}

} // namespace

bool cConfigGC::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cConfigBase::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The maker code with the two words after it, and the product codes they announce, must lie in the
    // block: longer lengths would be read from the records after this one, so they refuse it, and the
    // codes are kept only once both are known to fit.
    unsigned int makerLength = 0;
    block.Read(makerLength);
    if (makerLength + 8ull > block.GetBytesLeft()) {
        block.Skip();
        return false;
    }
    char maker[kMakerCodeSize];
    std::memcpy(maker, m_makerCode, sizeof(maker));
    ReadCode(file, maker, kMakerCodeSize, makerLength);
    int count = 0;
    int length = 0;
    block.Read(count);
    block.Read(length);
    const unsigned long long codeBytes =
        count > 0 && length > 0 ? static_cast<unsigned long long>(count) * static_cast<unsigned int>(length) : 0;
    if (codeBytes > block.GetBytesLeft()) {
        block.Skip();
        return false;
    }
    std::memcpy(m_makerCode, maker, sizeof(maker));
    for (int i = 0; i < count && length > 0; ++i) {
        if (i < kProductCodeCount) {
            ReadCode(file, m_productCodes[i], kProductCodeSize, static_cast<unsigned long long>(length));
        } else {
            // Codes past the third are read over as one run.
            cConfigSkipBytes(file, static_cast<unsigned long long>(count - i) * static_cast<unsigned int>(length));
            break;
        }
    }
    return block.Finish();
}

void cConfigGC::AssignCopy(const cBase* source)
{
    cConfigBase::AssignCopy(source);
    if (const cConfigGC* other = dcast<const cConfigGC*>(source)) {
        std::memcpy(m_makerCode, other->m_makerCode, sizeof(m_makerCode));
        std::memcpy(m_productCodes, other->m_productCodes, sizeof(m_productCodes));
    }
}

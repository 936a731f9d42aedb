/*
 * Presents the supported text languages as a list whose items are pointer-sized values rather than
 * objects. Attach joins the text chain of cLanguage, which answers with one OnAdded for each
 * supported language; Detach leaves the chain and resets the list state. GetIndex and GetItem
 * convert between an item and its position by counting supported languages, so positions have no
 * gaps even where language indexes do.
 */
#include "core/text/cLanguageSubscriber.h"

#include "core/objects/cConfigBase.h"
#include "core/text/cLanguage.h"
#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"

#include <bit>
#include <cstdint>
#include <limits>

SNOW_DEFINE_TYPE(cLanguageSubscriber, cListSubscriber, 239)

void* cLanguageSubscriber::MakeItem(int language)
{
    // The added one keeps English (0) from becoming 0.0f, whose bits are all zero and would read
    // as a null item. German (3) becomes 4.0f, carried as 0x40800000.
    const float value = static_cast<float>(language + 1);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(std::bit_cast<std::uint32_t>(value)));
}

int cLanguageSubscriber::GetLanguageOfItem(const void* item)
{
    const auto bits = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item));
    // Items may come from script values: any bit pattern is possible.
    const int whole = cSaturateCast<int>(static_cast<double>(std::bit_cast<float>(bits)));
    // A null item gives 0 and so -1, which no table accepts. The smallest int is returned as it
    // is, because subtracting one would overflow.
    return whole > std::numeric_limits<int>::min() ? whole - 1 : whole;
}

bool cLanguageSubscriber::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cListSubscriber::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void cLanguageSubscriber::AssignCopy(const cBase* source)
{
    if (const cLanguageSubscriber* other = dcast<const cLanguageSubscriber*>(source)) {
        CopyFields(*other);
    }
}

void cLanguageSubscriber::Attach()
{
    if (!m_bAttached) {
        m_bAttached = true;
    }
    // Repeating this while linked adds nothing: Subscribe returns early, so the languages are not
    // counted twice.
    cLanguage::Subscribe(cLanguage::kSubscribeText, this);
}

void cLanguageSubscriber::Detach()
{
    // The base Detach does not touch the links, so the chain has to be left here. Unlink does
    // nothing for a subscriber that is not linked.
    Unlink(cLanguage::s_pSubscribers[cLanguage::kSubscribeText], this);
    cListSubscriber::Detach();
}

int cLanguageSubscriber::GetIndex(void* item) const
{
    const int language = GetLanguageOfItem(item);
    if (!cLanguage::IsTextLanguageSupported(language)) {
        return -1;
    }
    int position = 0;
    // Counts the supported languages before this one. With 0, 2 and 3 supported, German (3) is at
    // position 2.
    for (int i = 0; i < language; ++i) {
        if (cLanguage::IsTextLanguageSupported(i)) {
            ++position;
        }
    }
    return position;
}

void* cLanguageSubscriber::GetItem(int index) const
{
    if (cConfigBase::s_pInstance == nullptr || index < 0) {
        return nullptr;
    }
    int position = 0;
    for (int i = 0; i < cLanguage::kNumLanguages; ++i) {
        // Reverses GetIndex: with 0, 2 and 3 supported, index 2 passes two languages and returns
        // the item for 3.
        if (cLanguage::IsTextLanguageSupported(i)) {
            if (position == index) {
                return MakeItem(i);
            }
            ++position;
        }
    }
    return nullptr;
}

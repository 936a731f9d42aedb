#include "game/script/text/gcString.h"

#include "core/files/cReadBlock.h"
#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcString, 135)

std::atomic<std::uint64_t> gcString::s_nStamps{0};

gcString::~gcString() = default;

void gcString::AssignCopy(const cBase* source)
{
    if (const gcString* other = cCopySource(this, source)) {
        m_text = other->m_text;
        m_handle = other->m_handle;
        m_nStamp = NewStamp();
    }
}

bool gcString::SetText(const char16_t* text)
{
    m_nStamp = NewStamp();
    if (text == nullptr) {
        m_text.RemoveAll();
        return true;
    }
    const int count = cStrLength(text) + 1;
    if (!m_text.SetSize(count, 0)) {
        m_text.RemoveAll();
        return false;
    }
    cStrCopy(m_text.GetData(), text, count);
    return true;
}

void gcString::Clear()
{
    m_nStamp = NewStamp();
    m_text.RemoveAll();
    m_handle = cSubHandleT<gcString>();
}

bool gcString::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion);
    if (!block.CheckVersion(kLowestVersion, kVersion)) {
        return false;
    }
    m_nStamp = NewStamp();
    const bool wide = block.GetVersion() == 4;
    int count = 0;
    block.Read(count);
    // The count is checked against the block before anything is sized by it.
    const unsigned int position = file.GetCurrentPos();
    const unsigned int left = position <= block.GetEnd() ? block.GetEnd() - position : 0;
    if (count > 0 && static_cast<unsigned int>(count) > left / (wide ? 2u : 1u)) {
        Clear();
        block.Skip();
        return false;
    }
    if (count <= 0) {
        m_text.RemoveAll();
    } else if (!m_text.SetSize(count, 0)) {
        Clear();
        block.Skip();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (wide) {
            unsigned short c = 0;
            block.Read(c);
            m_text[i] = static_cast<char16_t>(c);
        } else {
            char c = 0;
            block.Read(c);
            m_text[i] = cWidenByte(c);
        }
    }
    // Every text ends in 0, whatever the data held: the last character makes way when no room
    // for a terminator can be had.
    if (count > 0 && m_text[count - 1] != 0 && !m_text.SetSize(count + 1, 0)) {
        m_text[count - 1] = 0;
    }
    unsigned int handle = 0;
    // A block that ends before its sub-handle would lend it the holder's next word and put every
    // record after it out of step: the entry is emptied and the file left at this block's end.
    if (!block.Read(handle) || !block.Finish()) {
        Clear();
        block.Skip();
        return false;
    }
    m_handle = cSubHandleT<gcString>(handle);
    return true;
}

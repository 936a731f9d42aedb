/*
 * Reads the lighting settings from a versioned block, filling in for fields that older layouts
 * lack, and copies them between objects of the class.
 */
#include "game/core/gcLightingConfig.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcLightingConfig, 252)

void gcLightingConfig::AssignCopy(const cBase* source)
{
    const gcLightingConfig* other = dcast<const gcLightingConfig*>(source);
    if (other == nullptr) {
        return;
    }
    m_nSetting1 = other->m_nSetting1;
    m_fSetting2 = other->m_fSetting2;
    m_nSetting3 = other->m_nSetting3;
    m_fSetting4 = other->m_fSetting4;
    m_nSetting5 = other->m_nSetting5;
    m_fSetting6 = other->m_fSetting6;
    m_nSetting7 = other->m_nSetting7;
}

bool gcLightingConfig::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 5);
    const unsigned int version = block.GetVersion();
    // A block too short for its version's fields would have the rest read from the records after it:
    // refused whole instead.
    const unsigned int bytes = 16 + (version >= 2 ? 4 : 0) + (version >= 4 ? 4 : 0) + (version >= 5 ? 4 : 0);
    // Version 1 needs 16 bytes, versions 2 and 3 need 20, version 4 needs 24 and version 5 needs
    // 28.
    if (version < 1 || version > 5 || block.GetBytesLeft() < bytes) {
        block.Skip();
        return false;
    }
    block.Read(m_nSetting1);
    block.Read(m_fSetting2);
    if (version >= 3) {
        block.Read(m_nSetting3);
    } else {
        // Versions 1 and 2 hold a value here too; it is read only so that the next read starts at
        // the right field.
        unsigned int dropped = 0;
        block.Read(dropped);
    }
    if (version >= 2) {
        block.Read(m_fSetting4);
        if (version == 4) {
            m_fSetting4 = 2.0f;
        }
    }
    if (version >= 5) {
        block.Read(m_nSetting5);
    }
    // The stored value gives way to 1.0, but must still be read, or its bytes would be taken for
    // the seventh setting.
    float replaced = 0.0f;
    block.Read(replaced);
    m_fSetting6 = 1.0f;
    if (version >= 4) {
        block.Read(m_nSetting7);
    }
    return true;
}

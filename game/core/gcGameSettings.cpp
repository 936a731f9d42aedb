#include "game/core/gcGameSettings.h"

#include "game/core/gcGame.h"

gcGameSettings* gcGameSettings::Get()
{
    return gcGame::s_pGame != nullptr ? gcGame::s_pGame->m_pSettings : nullptr;
}

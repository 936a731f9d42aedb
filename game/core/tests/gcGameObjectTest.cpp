#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "engine/physics/eSurfaceGroups.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/world/scene/eSceneGroups.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Visit
{
    cBase* referrer;
    cBase* object;
};

void Note(cBase* referrer, cBase* object, void* context)
{
    static_cast<std::vector<Visit>*>(context)->push_back({referrer, object});
}

} // namespace

TEST(gcGameObject, GroupsInOrderAndAVisitOfEmptyReferencesReachesEventsAndSettings)
{
    cDynamicMemPool pool("Game", 0x80000, 0);
    auto* game = static_cast<gcGame*>(gcGame::New(&pool, nullptr));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(gcGame::Type()->GetTypeId(), 100u);
    const cType* const kGroups[] = {
        eTextureGroup::Type(),      eMaterialGroup::Type(),          eSoundDataGroup::Type(),
        eMaterialSetGroup::Type(),  eMeshGroup::Type(),              gcFunctionGroup::Type(),
        gcVariableGroup::Type(),    gcConstantGroup::Type(),         gcUIDialogGroup::Type(),
        eSpriteGroup::Type(),       gcEnumerationGroup::Type(),      gcStateMachineGroup::Type(),
        gcStringTableGroup::Type(), eFontGroup::Type(),              gcExternalVariableGroup::Type(),
        eCameraEffectGroup::Type(), gcTableTemplateGroup::Type(),    gcExternalCinematicGroup::Type(),
        eAnimationGroup::Type(),    gcEntityCustomAnimationGroup::Type(), eSurfaceGroup::Type(),
        eSurfaceSetGroup::Type(),   eSkinGroup::Type(),              eGeomTemplateGroup::Type(),
        gcEntityTemplateGroup::Type(), eLensFlareGroup::Type(),      gcEntityCustomAttackGroup::Type(),
        eSurfacePropertyTableGroup::Type(),
    };
    int count = 0;
    cGroup** groups = game->GetGroups(&count);
    ASSERT_EQ(count, 28);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(groups[i], nullptr);
        EXPECT_EQ(groups[i]->GetType(), kGroups[i]);
        EXPECT_EQ(groups[i]->GetOwner(), game);
    }

    std::vector<Visit> visits;
    game->VisitReferences(0x400, nullptr, Note, &visits, 0);
    // The game, its groups, the 35 events in order, then the settings.
    ASSERT_EQ(visits.size(), 1u + 28u + 35u + 1u);
    EXPECT_EQ(visits[0].object, game);
    for (int i = 0; i < gcGame::kNumEvents; ++i) {
        SCOPED_TRACE(i);
        const Visit& v = visits[29 + static_cast<std::size_t>(i)];
        EXPECT_EQ(v.referrer, game);
        EXPECT_STREQ(static_cast<gcEvent*>(v.object)->GetName(), gcGame::s_eventNames[i]);
    }
    EXPECT_EQ(visits.back().object, &game->m_settings);

    // References 3 to 8 come before the settings, 1, 2 and 9 and the list after; a marked
    // object gets the callback only.
    auto* a = static_cast<gcGame*>(gcGame::New(&pool, nullptr));
    auto* b = static_cast<gcGame*>(gcGame::New(&pool, nullptr));
    ASSERT_TRUE(cManager::Add(a));
    ASSERT_TRUE(cManager::Add(b));
    game->m_references[2] = cHandle(a);
    game->m_references[0] = cHandle(b);
    b->AddFlags(0x400);
    visits.clear();
    game->VisitReferences(0x400, nullptr, Note, &visits, 0);
    ASSERT_EQ(visits.size(), 1u + 28u + 35u + 1u + 1u + 28u + 35u + 1u + 1u);
    EXPECT_EQ(visits[64].object, a);
    EXPECT_EQ(visits[64 + 65].object, &game->m_settings);
    EXPECT_EQ(visits.back().object, b);
    EXPECT_EQ(visits.back().referrer, game);
    delete a;
    delete b;
    delete game;
}

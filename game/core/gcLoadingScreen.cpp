#include "game/core/gcLoadingScreen.h"

#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcLoadingScreen, 399)

const unsigned short gcLoadingScreen::s_groupTypeIds[gcLoadingScreen::kNumGroups] = {
    11, 17, 62, 139, 117, 136, 39, 65, 47, 407, 40, 15, 58, 60, 70, 124, 172, 183, 31, 143,
};

gcLoadingScreen* gcLoadingScreen::s_pLoadingScreen = nullptr;

gcLoadingScreen::gcLoadingScreen(cBase* owner) : cFactory(owner), m_dialog(), m_groups()
{
    s_pLoadingScreen = this;
    cMemPool* pool = GetPool();
    if (pool != nullptr) {
        pool->SetOwner(this);
    }
    for (int i = 0; i < kNumGroups; ++i) {
        // Each group through its class's creation function, which marks it as keeping its objects
        // or not from its managed type. A group class that is not registered leaves its slot empty.
        const unsigned int id = s_groupTypeIds[i];
        const cType* type = gcGameTypes::GetRow(id) != nullptr ? gcGameTypes::Register(id) : cType::FromId(id);
        if (type == nullptr || type->GetNewFunc() == nullptr || !type->IsDerivedFrom(cGroup::Type())) {
            continue;
        }
        m_groups[i] = static_cast<cGroup*>(type->GetNewFunc()(pool, this));
    }
}

gcLoadingScreen::~gcLoadingScreen()
{
    DeleteGroups();
    if (s_pLoadingScreen == this) {
        s_pLoadingScreen = nullptr;
    }
    // References read into the pool later must not resolve through a loading screen that is gone.
    cMemPool* pool = GetPool();
    if (pool != nullptr && pool->GetOwner() == this) {
        pool->SetOwner(nullptr);
    }
}

void gcLoadingScreen::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    cFactory::VisitReferences(flags, referrer, visit, context, mode);
    cObject* dialog = m_dialog.Get();
    if (dialog == nullptr) {
        return;
    }
    if (dialog->WasReferenceVisited(flags)) {
        if (visit != nullptr) {
            visit(this, dialog, context);
        }
        return;
    }
    dialog->VisitReferences(flags, this, visit, context, mode);
}

void gcLoadingScreen::AssignCopy(const cBase*) {}

cGroup** gcLoadingScreen::GetGroups(int* count)
{
    *count = kNumGroups;
    return m_groups;
}

#pragma once
// The loading screen: a small resource factory holding the resources of the dialog shown while
// the game or a map loads, and naming that dialog.

#include "core/objects/cFactory.h"
#include "core/objects/cHandle.h"

class gcLoadingScreen : public cFactory
{
    SNOW_TYPE(gcLoadingScreen)
public:
    static constexpr int kNumGroups = 20;

    // Becomes the current loading screen and the owner of the pool that holds it and of that
    // pool's video and audio companions, and creates its groups there in their order.
    explicit gcLoadingScreen(cBase* owner);
    // Deletes the groups with their objects; stops being the current loading screen and the
    // owner of those pools.
    ~gcLoadingScreen() override;

    // cBase: block versions 1 and 2: the factory part, the groups (version 2 only), then the
    // dialog, resolved through the pool read into. Another version, or a factory part or group
    // list that cannot be read, fails the read with the file at the block's end.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the factory's visit, then the dialog: reported when it already carries one of the
    // pass's visit bits, else visited itself.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: nothing; a factory is not copied by value.
    void AssignCopy(const cBase* source) override;
    // cFactory: the 20 group slots in their order (a group whose class is not built is null).
    cGroup** GetGroups(int* count) override;

    const cHandle& GetDialog() const { return m_dialog; }
    void SetDialog(const cHandle& dialog) { m_dialog = dialog; }

    // Group type ids of the slots, in order: textures, materials, sprites, dialogs, functions,
    // string tables, sound data, fonts, animations, custom animations, material sets, meshes,
    // surfaces, surface sets, skins, constants, enumerations, state machines, geometry templates,
    // entity templates.
    static const unsigned short s_groupTypeIds[kNumGroups];
    static gcLoadingScreen* s_pLoadingScreen;

private:
    // The pool that holds the loading screen, then its video and audio companions (null when
    // absent).
    void GetPools(cMemPool* (&pools)[3]) const;

    cHandle m_dialog;
    cGroup* m_groups[kNumGroups];
};

// The kinds the program reports, in the order their lines print. A kind of object that the game learns to load,
// draw or run gets a file under app/kinds/ (defining the function that returns its one instance) and one entry
// here.

#include "app/SnowvaleKind.h"

// Each function is declared here instead of in a header of its own, so its signature must match
// the definition in the kind's file or the link fails. The order of these declarations has no
// effect: SnowvaleParticleSystems stands before SnowvaleTextures here but after it in the table
// below.
SnowvaleKind& SnowvaleRooms();
SnowvaleKind& SnowvaleStaticModels();
SnowvaleKind& SnowvaleTerrain();
SnowvaleKind& SnowvaleLights();
SnowvaleKind& SnowvaleCollision();
SnowvaleKind& SnowvaleNavigation();
SnowvaleKind& SnowvaleCameraEffects();
SnowvaleKind& SnowvaleParticleSystems();
SnowvaleKind& SnowvaleDynamicModels();
SnowvaleKind& SnowvaleLightEffects();
SnowvaleKind& SnowvaleTextures();
SnowvaleKind& SnowvaleModelMaterials();
SnowvaleKind& SnowvaleAudio();
SnowvaleKind& SnowvaleInput();
SnowvaleKind& SnowvaleWeather();
SnowvaleKind& SnowvaleStateMachines();
SnowvaleKind& SnowvaleScripts();
SnowvaleKind& SnowvaleValues();
SnowvaleKind& SnowvaleEntities();
SnowvaleKind& SnowvaleEntityActions();
SnowvaleKind& SnowvaleEntityValues();
SnowvaleKind& SnowvaleEntityReadings();
SnowvaleKind& SnowvaleControllerValues();
SnowvaleKind& SnowvaleControllerActions();
SnowvaleKind& SnowvaleBipeds();
SnowvaleKind& SnowvalePhysics();
SnowvaleKind& SnowvalePlayers();
SnowvaleKind& SnowvaleCamera();
SnowvaleKind& SnowvaleCameraActions();
SnowvaleKind& SnowvaleEnvironment();
SnowvaleKind& SnowvaleCinematics();
SnowvaleKind& SnowvaleDialogs();
SnowvaleKind& SnowvaleControls();
SnowvaleKind& SnowvaleWidgetLists();
SnowvaleKind& SnowvaleUIValues();
SnowvaleKind& SnowvaleProfileLists();
SnowvaleKind& SnowvaleInterfaces();
SnowvaleKind& SnowvaleShownDialogs();
SnowvaleKind& SnowvaleUIGeoms();
SnowvaleKind& SnowvaleUIActions();
SnowvaleKind& SnowvaleTexts();
SnowvaleKind& SnowvaleOnlineTexts();
SnowvaleKind& SnowvaleMediaActions();
SnowvaleKind& SnowvaleSaves();
SnowvaleKind& SnowvaleTables();
SnowvaleKind& SnowvaleLoading();
SnowvaleKind& SnowvaleGameSession();
SnowvaleKind& SnowvaleNetworkBindings();

// Does nothing, so a kind that needs only Start and Report can leave Frame out, while the host
// still calls it on every active kind without asking.
void SnowvaleKind::Frame(const SnowvaleContent&, const SnowvaleView&) {}

// Hands out the same instances on every call. The host calls Start on them in table order for each
// new map and keeps those that return true, so their lines print in this order too. A kind can
// therefore be started again after its Report, and its Start has to clear what it noted for the
// earlier map. count is written unchecked and must not be null.
SnowvaleKind* const* SnowvaleKinds(int* count)
{
    // Being local and static, the table is built on the first call, and the kinds' functions run
    // then and not during program start-up. It keeps addresses, so the instances must live as long
    // as the program uses the table.
    static SnowvaleKind* const kKinds[] = {
        &SnowvaleRooms(),          &SnowvaleStaticModels(), &SnowvaleTerrain(),       &SnowvaleLights(),
        &SnowvaleCollision(),      &SnowvaleNavigation(),   &SnowvaleCameraEffects(), &SnowvaleTextures(),
        &SnowvaleModelMaterials(), &SnowvaleAudio(),        &SnowvaleInput(),
        &SnowvaleParticleSystems(),
        &SnowvaleDynamicModels(),
        &SnowvaleLightEffects(),
        &SnowvaleWeather(),
        &SnowvaleStateMachines(),
        &SnowvaleScripts(),
        &SnowvaleValues(),
        &SnowvaleEntities(),
        &SnowvaleEntityActions(),
        &SnowvaleControllerActions(),
        &SnowvaleEntityValues(),
        &SnowvaleEntityReadings(),
        &SnowvaleControllerValues(),
        &SnowvaleBipeds(),
        &SnowvalePhysics(),
        &SnowvalePlayers(),
        &SnowvaleCamera(),
        &SnowvaleCameraActions(),
        &SnowvaleEnvironment(),
        &SnowvaleCinematics(),
        &SnowvaleDialogs(),
        &SnowvaleControls(),
        &SnowvaleWidgetLists(),
        &SnowvaleUIValues(),
        &SnowvaleProfileLists(),
        &SnowvaleInterfaces(),
        &SnowvaleShownDialogs(),
        &SnowvaleUIGeoms(),
        &SnowvaleUIActions(),
        &SnowvaleTexts(),
        &SnowvaleOnlineTexts(),
        &SnowvaleMediaActions(),
        &SnowvaleSaves(),
        &SnowvaleTables(),
        &SnowvaleLoading(),
        &SnowvaleGameSession(),
        &SnowvaleNetworkBindings(),
    };
    *count = static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]));
    // The caller gets a pointer to the static table and must not free it; the count follows from
    // the table's size, so a new entry needs no other change here.
    return kKinds;
}

/*
 * Reads a small set of linked objects from one file, draws a lens flare from the sun among them
 * and measures what the drawing cost. During the read a private reference resolver stands in for
 * the global one, so references are looked up among the objects of this file alone. One heap block
 * holds the pools, the object list, the two cameras and the counters from the first frame to the
 * last. The last frame recomputes the flare's screen position and strength for the report, then
 * frees the block.
 */
#include "game/core/SnowvaleLights.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eLensFlare.h"
#include "engine/world/scene/eStaticLight.h"
#include "math/mMath.h"
#include "platform/gx/GXControl.h"
#include "tools/sampledisc/SampleLights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The objects of the file, found by class and GUID while the references among them are read.
struct Lights
{
    cDynamicMemPool graphics{"Sample Light Graphics", 0x4000, 0};
    cDynamicMemPool pool{"Sample Lights", 0x8000, 0};
    // Objects in order of creation. Read adds to it, Find searches it and Free walks it backwards.
    std::vector<cObject*> list;
    eStaticSunLight* sun = nullptr;
    eCamera camera;
    eCamera screen;
    std::uint64_t commands = 0;
    std::uint64_t lists = 0;
    int draws = 0;

    // A linear search that also accepts classes derived from the one asked for. Gives null when
    // nothing matches.
    cObject* Find(const cType* type, const cGUID& guid) const
    {
        for (cObject* object : list) {
            if (object->IsA(type) && object->GetGUID() == guid) {
                return object;
            }
        }
        return nullptr;
    }
    cObject* Make(const cType* type, const cGUID& guid)
    {
        // An object that is already in the list is returned as it is, so a GUID met twice does not
        // make a second object.
        if (cObject* found = Find(type, guid)) {
            return found;
        }
        cNewFunc create = type->GetNewFunc();
        // A type without a creation function gives null, which Read treats as a damaged file.
        cObject* object = create != nullptr ? dcast<cObject*>(create(&pool, nullptr)) : nullptr;
        if (object != nullptr) {
            object->SetGUID(guid);
            // The object joins the manager and the list together, and Free undoes both.
            cManager::Add(object);
            list.push_back(object);
        }
        return object;
    }
};

Lights* g_lights = nullptr;
bool g_failed = false;

cObject* FindObject(void* owner, const cType* type, const cGUID& guid, bool)
{
    // The owner arrives untyped and is cast without a check, so it must be a Lights. Load makes
    // the struct its pool's owner for this reason.
    return static_cast<Lights*>(owner)->Find(type, guid);
}

cObject* NoLoad(void*, const cType*, const cGUID&, unsigned int, cFile*, bool)
{
    // Nothing is loaded from elsewhere: a reference that Find cannot resolve stays null.
    return nullptr;
}

cObject* NoCreate(void*, const cType*, const cGUID&, bool, unsigned int, bool)
{
    // Creation is refused too, which leaves Read as the one place that makes the listed objects.
    return nullptr;
}

const cReferenceResolver s_resolver = {&FindObject, &NoLoad, &NoCreate};

bool Read(Lights& lights)
{
    cFile file;
    if (!file.Open(snowsample::kLightsFile)) {
        return false;
    }
    cReadBlock block(file, 1);
    unsigned int count = 0;
    // An unknown version or a missing count skips the rest of the block and fails.
    if (block.GetVersion() != 1 || !file.Read(count)) {
        block.Skip();
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        int typeId = 0;
        unsigned int high = 0;
        unsigned int low = 0;
        // A record starts with the type id and the two GUID halves, and the object's own data
        // follows.
        if (!file.Read(typeId) || !file.Read(high) || !file.Read(low)) {
            return false;
        }
        const cType* type = cType::FromId(typeId);
        cObject* object = type != nullptr ? lights.Make(type, cGUID(high, low)) : nullptr;
        // The object is made before its data is read, so it can be found by its GUID from then on.
        // On failure the objects made so far stay in the list for Free to delete.
        if (object == nullptr || !object->Read(file, &lights.pool)) {
            return false;
        }
        // Marked as loaded only after its data was read in full.
        object->AddFlags(cObject::kFlagLoaded);
    }
    return true;
}

void Free()
{
    if (g_lights == nullptr) {
        return;
    }
    // The switch must not unapply a material that is gone.
    if (eMaterial::s_pLastMaterial != nullptr) {
        const eMaterial* last = eMaterial::s_pLastMaterial;
        // The global is cleared before Unapply runs, so it no longer names a material that is
        // about to be deleted.
        eMaterial::s_pLastMaterial = nullptr;
        last->Unapply();
    }
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    // Referrers first: the sun, the flare (with its elements), the sprite, the material.
    for (auto it = g_lights->list.rbegin(); it != g_lights->list.rend(); ++it) {
        // The object leaves the manager before it is deleted, so the manager holds no pointer to
        // freed memory.
        cManager::Remove(*it);
        delete *it;
    }
    // The pools go with the struct, so the objects inside them had to be deleted first.
    delete g_lights;
    g_lights = nullptr;
}

bool Load()
{
    g_lights = new Lights;
    Lights& l = *g_lights;
    // The graphics pool and the owner must be set before Read, which creates and reads objects
    // with this pool.
    l.pool.SetValue(eGraphicsData::kPoolKey, &l.graphics);
    l.pool.SetOwner(&l);
    const cReferenceResolver* previous = cReferenceResolver::s_pResolver;
    cReferenceResolver::s_pResolver = &s_resolver;
    const bool read = Read(l);
    // Restored straight after the read, whether it worked or not, so later loads use the resolver
    // that was there before.
    cReferenceResolver::s_pResolver = previous;
    l.sun =
        dcast<eStaticSunLight*>(l.Find(eStaticSunLight::Type(), cGUID(snowsample::kSun.high, snowsample::kSun.low)));
    // A complete read is not enough: the sun must be present and its reference must lead to a lens
    // flare, because the drawing and the report use both.
    if (!read || l.sun == nullptr || dcast<const eLensFlare*>(l.sun->m_lensFlare.Get()) == nullptr) {
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n", snowsample::kLightsFile);
        Free();
        return false;
    }
    // An unturned view two units up, and its 2D camera.
    mOCS frame = mOCS::Identity();
    frame.origin.Set(0.0f, 0.0f, 2.0f);
    l.camera.SetCameraToWorld(frame, true);
    // The 2D camera is built from the view camera, so it is made after that camera has its
    // position.
    l.screen.MakeOrtho(&l.camera);
    return true;
}

} // namespace

void SnowvaleLightsFrame(int frame, int frames)
{
    if (frame == 0 && g_lights == nullptr && !g_failed) {
        g_failed = !Load();
    }
    if (g_lights == nullptr) {
        return;
    }
    Lights& l = *g_lights;
    // The platform's counters run on across other drawing, so their values are noted here and the
    // difference after the draw is added. A count of 500 before and 620 after adds 120.
    const std::uint64_t commands = platform::gx::TotalCommands();
    const std::uint64_t lists = platform::gx::CurrentFrame().displayLists;
    l.sun->DrawLensFlare(nullptr, l.camera, l.screen);
    l.commands += platform::gx::TotalCommands() - commands;
    l.lists += platform::gx::CurrentFrame().displayLists - lists;
    ++l.draws;
    if (frame == frames - 1) {
        const eLensFlare* flare = dcast<const eLensFlare*>(l.sun->m_lensFlare.Get());
        // Where the flare's point lands and how strongly it shows, as the draw saw it.
        const mVec3 s = l.sun->GetSunDirection();
        // The point lies 1024 units from the camera against the sun's direction. With a direction
        // of (0, 0, -1) and the camera at (0, 0, 2), it is (0, 0, 1026).
        mVec3 source = l.camera.m_cameraToWorld.origin;
        source.AddScaled(s, -1024.0f);
        mVec3 screen;
        const bool onScreen = l.camera.XformWorldToScreen(source, &screen, -1, -1);
        // Screen coordinates are measured from the centre of the view, so this is the distance
        // from the middle.
        const float len = mSqrt(screen.x * screen.x + screen.y * screen.y);
        float n = 0.0f;
        float f = 0.0f;
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
        l.screen.m_frustum.GetOrtho(&n, &f, &left, &right, &top, &bottom);
        // Half of the shorter side of the 2D view, the distance at which the intensity reaches
        // zero. A 640 by 480 view gives 240, so a point 60 from the centre prints 0.75, and one at
        // 240 or beyond, or off screen, prints 0.
        const float radius = std::min(std::fabs(right - left), std::fabs(top - bottom)) * 0.5f;
        std::printf(
            "  lens flare: sun \"%s\" (heading %.0f, pitch %.0f) drew \"%s\" (%d elements) %d times, the sun %s "
            "at (%.1f, %.1f) at intensity %.2f; %llu display lists called with %llu graphics commands\n",
            l.sun->GetName().Get(), l.sun->m_fHeading, l.sun->m_fPitch, flare->GetName().Get(),
            flare->m_sprites.GetSize(), l.draws, onScreen ? "on screen" : "off screen", screen.x, screen.y,
            onScreen && len < radius ? 1.0f - len / radius : 0.0f, static_cast<unsigned long long>(l.lists),
            static_cast<unsigned long long>(l.commands));
        // Runs after the report, whose names and sizes are read from the objects freed here.
        Free();
    }
}

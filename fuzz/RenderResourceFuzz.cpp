// Loads arbitrary bytes as the own data file of a material kind, a font or a sprite through a factory with the
// texture, material, font and sprite groups; a loaded material is made current and draws once, a font measures and
// prints a text, a sprite draws plainly, shadowed and tiled; then the object is copied, and the factory goes with
// everything it loaded.
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes. The mode's
// value modulo 21 chooses the class: the material kinds in the order of snowtools::MaterialKindIds, then the
// font, then the sprite.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/material/eProjectedDynamicMtl.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eFontDraw.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzInput.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The position in this table, not the id, is what the mode byte selects. Reordering or inserting
// entries changes the class that existing inputs load.
const int kKindIds[] = {27, 83, 73, 287, 314, 94, 531, 92, 298, 128, 96, 82, 95, 9, 51, 55, 404, 588, 66};
constexpr int kKinds = static_cast<int>(sizeof(kKindIds) / sizeof(kKindIds[0]));

// Holds one group for each kind of resource that a file under test is or may refer to, so that
// references between them can be resolved within this one factory.
class fTextFactory : public cFactory
{
    SNOW_TYPE(fTextFactory)
public:
    explicit fTextFactory(cBase* owner) : cFactory(owner)
    {
        cMemPool* pool = GetPool();
        m_groups[0] = static_cast<cGroup*>(eTextureGroup::New(pool, this));
        m_groups[1] = static_cast<cGroup*>(eMaterialGroup::New(pool, this));
        m_groups[2] = static_cast<cGroup*>(eFontGroup::New(pool, this));
        m_groups[3] = static_cast<cGroup*>(eSpriteGroup::New(pool, this));
    }
    // The groups have to go here and not in the base destructor: by then m_groups no longer exists
    // and a virtual call to GetGroups would not reach this class.
    ~fTextFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override
    {
        *count = 4;
        // The count handed out must match the length of m_groups.
        return m_groups;
    }

    cGroup* m_groups[4] = {};
};

SNOW_DEFINE_TYPE(fTextFactory, cFactory, 741, "FuzzFactories", "ffa", cType::kFlagExternal)

constexpr cGUID kObject{0xF0330000u, 1};

const cType* ClassOf(int mode)
{
    // With 19 material kinds the divisor is 21: mode 19 is the font, 20 the sprite, 21 the first
    // material again, and 40 the font once more.
    const int index = mode % (kKinds + 2);
    if (index < kKinds) {
        return cType::FromId(kKindIds[index]);
    }
    return index == kKinds ? eFont::Type() : eSprite::Type();
}

// Looks up the display-list hook by name in the ring of registered initializers and starts it on
// the first call; later calls return the stored result. If the hook is absent or fails to start,
// the result is null for the whole process and every input is skipped.
eIVideoRegisterInit* DisplayLists()
{
    static eIVideoRegisterInit* s_hook = [] {
        // The config and its capacity are in place before the hook initializes, and being static
        // they outlive this function.
        static eConfigBase s_config(nullptr);
        s_config.m_displayListCapacity = 200000;
        eIVideoRegisterInit* head = eVideo::s_pRegisterInit;
        eIVideoRegisterInit* hook = head;
        do {
            if (std::strcmp(hook->GetName(), "eDisplayListInit") == 0) {
                return hook->Initialize() ? hook : nullptr;
            }
            hook = hook->next;
        } while (hook != head);
        // The cast gives this return the same type as the one in the loop; a bare nullptr would
        // stop the lambda's return type from being deduced.
        return static_cast<eIVideoRegisterInit*>(nullptr);
    }();
    return s_hook;
}

// The per-draw slot of the families whose callers need no geometry.
void DrawOnce(const eMaterial* material, const eCamera& camera)
{
    const mOCS& frame = mOCS::Identity();
    // The first cast that succeeds decides. A material of none of these families is only made
    // current and flipped, not drawn.
    if (const eHeightmapMtl* h = dcast<const eHeightmapMtl*>(material)) {
        h->ApplyDynamic(camera, nullptr, frame, 1.0f / 128.0f, 0.5f, mVec3(1.0f, 1.0f, 1.0f), 0.0f, 0, nullptr, 0x05);
    } else if (const eParticleSystemMtl* p = dcast<const eParticleSystemMtl*>(material)) {
        p->ApplyDynamic(camera, frame, 2.0f, 0.5f);
    } else if (const eGeomTrailMtl* t = dcast<const eGeomTrailMtl*>(material)) {
        t->ApplyDynamic(camera, frame, 2.0f, 0.5f);
    } else if (const eWeatherEffectMtl* w = dcast<const eWeatherEffectMtl*>(material)) {
        w->ApplyDynamic(camera, frame, 0.5f, 0.0f, 0.01f, 9999.99f, 10000.0f);
    } else if (const eProjectedDynamicMtl* d = dcast<const eProjectedDynamicMtl*>(material)) {
        d->ApplyDynamic(camera, frame, 1.0f, 0.5f);
    } else if (const eSpriteMtl* s = dcast<const eSpriteMtl*>(material)) {
        s->ApplyDynamic(camera, frame, eColor(0x80FFFFFFu), 0.5f);
    }
}

void Use(cObject* object)
{
    eCamera camera;
    if (const eMaterial* material = dcast<const eMaterial*>(static_cast<const cBase*>(object))) {
        // The material has to be current before DrawOnce sets its per-draw values, and both need
        // the camera, which lives only as long as this call.
        eMaterial::MakeCurrent(material, &camera, nullptr);
        DrawOnce(material, camera);
        eMaterial::Flip();
    } else if (const eFont* font = dcast<const eFont*>(static_cast<const cBase*>(object))) {
        eFontDraw d;
        // An arbitrary font may lack any of these characters, so the text also asks for glyphs
        // that are not there. The hyphen, the spaces and the newline offer different places to
        // break a line.
        d.m_pText = u"Snow-covered\nroofs ^ and ~.";
        d.m_nFlags = eFontDraw::kFlagWrap | eFontDraw::kFlagMeasure;
        d.m_fWrapWidth = 60.0f;
        // The measuring pass has no camera; the two printing passes do. Only the flags are changed
        // here between the three.
        font->PrintEx(nullptr, &d);
        d.m_nFlags = eFontDraw::kFlagWrap | eFontDraw::kFlagShadow;
        font->PrintEx(&camera, &d);
        d.m_nFlags = eFontDraw::kFlagTruncate;
        font->PrintEx(&camera, &d);
    } else if (const eSprite* sprite = dcast<const eSprite*>(static_cast<const cBase*>(object))) {
        const mVec2 area(100.0f, 40.0f);
        // The plain draw takes no area, while the shadowed and tiled ones are given 100 by 40.
        sprite->Draw(camera, mOCS::Identity(), nullptr, 1.0f, 1.0f);
        sprite->DrawShadowed(camera, mOCS::Identity(), &area, 0.5f, 2.0f);
        sprite->DrawTiled(camera, mOCS::Identity(), &area, 1.0f, 1.0f);
        mVec2 size;
        sprite->GetTextureSize(&size);
    }
    // This static pointer would otherwise outlast the material, which goes with the factory.
    eMaterial::s_pLastMaterial = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("textresources");
    fTextFactory::Type();
    const FuzzInput scope;
    eIVideoRegisterInit* lists = DisplayLists();
    if (size < 1 || lists == nullptr) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    const cType* type = ClassOf(mode);
    char text[cGUID::kTextSize];
    kObject.GetText(text);
    // The path is built from the same type and GUID that LoadObject is given below, so the factory
    // finds the written file as that object's own.
    const std::string path = std::string("/") + type->GetDataDirectory() + "/" + text + "." + type->GetFileExtension();
    std::FILE* out = disc.Create(path);
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    // A one-byte input leaves nothing after the mode, and the file is then just its header.
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    // Counted after DisplayLists, whose static config is created by the first input and stays;
    // counted earlier, it could pass for a leak.
    const int liveBefore = FuzzLiveObjects();
    {
        cDynamicMemPool pool("TextResourceFuzz", 0x40000, 0);
        fTextFactory* factory = new (&pool) fTextFactory(nullptr);
        if (factory == nullptr) {
            std::abort();
        }
        pool.SetOwner(factory);
        cObject* object = factory->LoadObject(type, kObject, 0, nullptr, false);
        // Null is an ordinary outcome for arbitrary bytes. The factory is still deleted and the
        // count still compared.
        if (object != nullptr) {
            Use(object);
            // The copy is not kept, so the count below also requires that it is gone once the
            // factory and the pool are.
            object->Copy(&pool, nullptr);
        }
        // Cleared again because Copy runs after Use, and Use does not run at all when the load
        // fails.
        eMaterial::s_pLastMaterial = nullptr;
        delete factory;
    }
    // Two flips empty the display list for the next input.
    lists->Flip();
    lists->Flip();
    // The pool's scope has closed by now, so a difference means that an object outlived its
    // factory or that one was deleted too often.
    if (FuzzLiveObjects() != liveBefore) {
        std::abort();
    }
    // Each class has its own path, so a file left behind could be loaded by a later input that
    // refers to this GUID.
    disc.Remove(path);
    return 0;
}

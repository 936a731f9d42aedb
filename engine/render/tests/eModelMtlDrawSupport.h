#pragma once
// A model material drawn over the recorder: a camera along +y, a placed geometry, an identity view, and
// texture-matrix reading helpers.

#include "engine/render/tests/MaterialTestSupport.h"

#include "engine/render/texture/eTexCoordGen.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eCameraBins.h"

class tDrawGeom : public eGeom
{
public:
    tDrawGeom() : eGeom(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
};

class ModelMtlDrawTest : public RenderDataTest
{
protected:
    void SetUp() override
    {
        RenderDataTest::SetUp();
        eVideoPlatform::s_rstate.viewMatrix = mMatrix4::Identity();
        eVideoPlatform::s_nCurStencilState = 0;
        m_info.m_pCamera = &m_camera;
        m_info.m_pGeom = &m_geom;
        m_info.m_fOpacity = 1.0f;
        m_frame = mOCS::Identity();
        m_texture0 = Make<tImageTexture>();
        m_texture0->m_tag = "t0";
        m_texture1 = Make<tImageTexture>();
        m_texture1->m_tag = "t1";
        platform::gx::ClearLog();
    }
    template <class T> T* MakeTextured()
    {
        T* m = Make<T>();
        m->m_textures[0] = cHandleT<eTexture>(m_texture0);
        m->m_textures[1] = cHandleT<eTexture>(m_texture1);
        return m;
    }
    void Draw(const eModelMtl& material, unsigned int flags = eModelMtl::kDynamicTransform,
              eColor light = eColor(0xFFFFFFFFu), float positionScale = 1.0f)
    {
        material.ApplyDynamic(m_info, m_frame, positionScale, flags, light);
    }
    // A flip-book generator in the test's pool owned by owner: four columns at one cell a second, so that its
    // matrix moves with the engine time.
    eTexCoordGen* NewFlipBook(cBase* owner)
    {
        eTexCoordGen* gen = static_cast<eTexCoordGen*>(eTexCoordGen::New(&m_pool, owner));
        EXPECT_NE(gen, nullptr);
        if (gen != nullptr) {
            gen->m_nMode = eTexCoordGen::kModeFlipBook;
            gen->m_nColumns = 4;
            gen->m_nLastFrame = 3;
            gen->m_nFrameRate = 1;
        }
        return gen;
    }
    // Stage set-up the material left: generation type, source, matrix.
    static void ExpectTexGen(int stage, _GXTexGenType type, _GXTexGenSrc source, unsigned int matrix)
    {
        const auto& r = eVideoPlatform::s_rstate;
        EXPECT_EQ(r.texGenType[stage], type) << "stage " << stage;
        EXPECT_EQ(r.texGenSrc[stage], source) << "stage " << stage;
        EXPECT_EQ(r.texGenMatrix[stage], matrix) << "stage " << stage;
    }
    // A row vector (x, y, z, w) through a row-vector matrix: the first two columns.
    static void Through(const mMatrix4& m, float x, float y, float z, float w, float* u, float* v)
    {
        *u = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + w * m.m[3][0];
        *v = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + w * m.m[3][1];
    }

    // The arguments of every logged call of that name, in order.
    static std::vector<std::string> Calls(const char* name)
    {
        std::vector<std::string> out;
        for (const platform::gx::Call& call : platform::gx::Log()) {
            if (std::string(call.name) == name) {
                out.push_back(call.args);
            }
        }
        return out;
    }

    eCamera m_camera;
    tDrawGeom m_geom;
    eDrawInfo m_info{};
    mOCS m_frame;
    tImageTexture* m_texture0 = nullptr;
    tImageTexture* m_texture1 = nullptr;
};

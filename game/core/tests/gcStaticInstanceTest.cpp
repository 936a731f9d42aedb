#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "game/core/content/gcStaticInstance.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

// A geometry that counts the placements asked of it.
class tPlacedGeom : public eGeom
{
    SNOW_TYPE(tPlacedGeom)
public:
    explicit tPlacedGeom(cBase* owner) : eGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    void Reset(cMemPool*, bool) override {}
    void ApplyLocalToWorld(const mOCS& frame) override
    {
        ++m_applies;
        eGeom::ApplyLocalToWorld(frame);
    }
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}

    int m_applies = 0;
};
SNOW_DEFINE_TYPE(tPlacedGeom, eGeom, 747)

// A template of tPlacedGeom instances.
class tPlacedTemplate : public eGeomTemplate
{
    SNOW_TYPE(tPlacedTemplate)
public:
    explicit tPlacedTemplate(cBase* owner) : eGeomTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    const cType* GetInstanceType() const override { return tPlacedGeom::Type(); }
};
SNOW_DEFINE_TYPE(tPlacedTemplate, eGeomTemplate, 729)

namespace {

class gcStaticInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { cManager::Add(&m_template); }

    std::unique_ptr<gcStaticInstance> Make(bool withTemplate)
    {
        std::unique_ptr<gcStaticInstance> instance(
            static_cast<gcStaticInstance*>(gcStaticInstance::New(&m_pool, nullptr)));
        if (withTemplate) {
            instance->hTemplate = cHandleT<eGeomTemplate>(&m_template);
            instance->Reset(&m_pool, false);
        }
        return instance;
    }
    static tPlacedGeom& Geom(const gcStaticInstance& instance) { return *static_cast<tPlacedGeom*>(instance.pGeom); }

    cDynamicMemPool m_pool{"Static instances", 0x10000, 0};
    tPlacedTemplate m_template{nullptr};
};

TEST_F(gcStaticInstanceTest, ACopyIsPlacedOnlyWhenTheFramesDifferOrAnUpdateIsPending)
{
    struct Case
    {
        float sourceX;
        bool pending;
        int applies;
    };
    const Case kCases[] = {
        {0.0f, false, 0}, // same frame, nothing pending: not placed again
        {3.0f, false, 1},
        {0.0f, true, 0}, // the copy's Reset brings the pending frame up to date first
        {-0.0f, false, 0}, // exact float equality
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sourceX + (c.pending ? 100.0f : 0.0f));
        auto source = Make(true);
        source->fScale = 2.0f;
        source->pGeom->m_localToWorld.origin.x = c.sourceX;
        auto copy = Make(false);
        copy->nFlags = 9;
        if (c.pending) {
            // The copy's geometry is made by Reset; mark the template's instances pending through the
            // copy's own geometry after a first copy.
            copy->AssignCopy(source.get());
            copy->pGeom->m_nGeomFlags |= eGeom::kGeomNeedsUpdate;
            Geom(*copy).m_applies = 0;
        }
        copy->AssignCopy(source.get());
        ASSERT_NE(copy->pGeom, nullptr);
        EXPECT_EQ(Geom(*copy).m_applies, c.applies);
        EXPECT_EQ(copy->pGeom->m_localToWorld.origin.x, c.sourceX);
        EXPECT_EQ(copy->fScale, 2.0f);
        EXPECT_EQ(copy->pGeom->m_fScale, 2.0f);
        EXPECT_EQ(copy->nFlags, 9) << "the flag byte is not copied";
    }
}

TEST_F(gcStaticInstanceTest, ACopyIsNamedAfterItsTemplate)
{
    struct Case
    {
        const char* templateName;
        const char* stem;
    };
    const Case kCases[] = {
        {"Boulder", "Boulder"},
        {"Boulder042", "Boulder"},
        {"AVeryLongTemplateNameIndeed", "AVeryLongTemplate"},
        {"AVeryLongTemplateName12", "AVeryLongTemplate"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.templateName);
        m_template.SetName(c.templateName);
        auto source = Make(true);
        source->SetName("Source");
        auto copy = Make(false);
        copy->AssignCopy(source.get());
        const std::string name = copy->GetName().Get();
        ASSERT_EQ(name.size(), std::strlen(c.stem) + 2);
        EXPECT_EQ(name.substr(0, name.size() - 2), c.stem);
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[name.size() - 2])));
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[name.size() - 1])));
    }
}

TEST_F(gcStaticInstanceTest, WithoutATemplateOrASourceGeometryTheCopyIsNotPlaced)
{
    // No template: no geometry and the object part's name.
    auto bare = Make(false);
    bare->SetName("Bare");
    auto copy = Make(false);
    copy->AssignCopy(bare.get());
    EXPECT_EQ(copy->pGeom, nullptr);
    EXPECT_STREQ(copy->GetName().Get(), bare->GetName().Get());

    // A source whose geometry is gone while its template would make one for the copy.
    auto source = Make(true);
    delete source->pGeom;
    source->pGeom = nullptr;
    copy->AssignCopy(source.get());
    ASSERT_NE(copy->pGeom, nullptr);
    EXPECT_EQ(Geom(*copy).m_applies, 0);
}

} // namespace

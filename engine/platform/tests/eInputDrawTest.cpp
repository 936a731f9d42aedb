/*
 * Checks what the input code draws for a remote's pointer, the mouse cursor and the drag box. A
 * draw call goes through a real sprite or the drag box code to a recording material, whose Apply
 * and ApplyDynamic store their arguments, while the vertices land in the current dynamic display
 * list. The tests then compare both sides: the material for placement, colour and opacity, and
 * Blocks() for the decoded chunks. The fixture registers the material and the sprite with cManager
 * before it makes handles to them, and clears eMaterial's last material so that no count depends
 * on an earlier test.
 */
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/system/cByteOrder.h"
#include "engine/platform/tests/support/InputFixture.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// A sprite material that records the material switch's calls and the per-draw arguments.
class tInputSpriteMtl : public eSpriteMtl
{
    SNOW_TYPE(tInputSpriteMtl)
public:
    explicit tInputSpriteMtl(cBase* owner) : eSpriteMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera* camera, const eWorld* world) const override
    {
        ++m_applies;
        m_pCamera = camera;
        m_pWorld = world;
    }
    void Unapply() const override { ++m_unapplies; }
    void ApplyDynamic(const eCamera&, const mOCS& placement, eColor colour, float opacity) const override
    {
        ++m_dynamics;
        m_placement = placement;
        m_colour = colour;
        m_opacity = opacity;
    }

    // Mutable because the overridden calls are const and still have to record what they were
    // given.
    mutable int m_applies = 0;
    mutable int m_unapplies = 0;
    mutable int m_dynamics = 0;
    mutable const eCamera* m_pCamera = nullptr;
    // Starts as a non-null address that is never dereferenced, so a null found here later proves
    // that Apply ran and was passed a null world.
    mutable const eWorld* m_pWorld = reinterpret_cast<const eWorld*>(1);
    mutable mOCS m_placement;
    mutable eColor m_colour;
    // Starts below zero, a value no test expects, so a draw that never reached ApplyDynamic cannot
    // pass for one.
    mutable float m_opacity = -1.0f;
};

SNOW_DEFINE_TYPE(tInputSpriteMtl, eSpriteMtl, 723)

namespace {

// One decoded vertex: position, packed colour and texture coordinates, six 4-byte values in the
// order in which they are stored.
struct Vertex
{
    float x, y, z;
    std::uint32_t rgba;
    float s, t;
};

struct Block
{
    int primitive;
    std::vector<Vertex> vertices;
};

// The chunks written into the current dynamic display list, in order.
std::vector<Block> Blocks()
{
    std::vector<Block> blocks;
    const eDisplayList* list = eDisplayList::GetCurrent();
    const unsigned char* p = list->m_pBase;
    // A list without a base gives no blocks. Otherwise the walk ends at the write position, so
    // bytes beyond the last chunk are not read.
    while (p != nullptr && p < list->m_pCurrent) {
        Block block;
        // The low three bits of the opcode carry the vertex format, so they are masked off to
        // leave a value comparable with GX_QUADS or GX_LINES.
        block.primitive = p[1] & ~0x07;
        // The count is a big-endian 16-bit number: bytes 0x00 and 0x08 give 8 vertices.
        const int count = (p[2] << 8) | p[3];
        for (int i = 0; i < count; ++i) {
            // Vertices begin after the four header bytes. Position sits at offsets 0, 4 and 8,
            // colour at 12, texture coordinates at 16 and 20, all loaded as big-endian whatever
            // the host's byte order is.
            const unsigned char* v = p + 4 + eDynamicVertChunk::kVertexSize * i;
            block.vertices.push_back({cLoadBEFloat(v), cLoadBEFloat(v + 4), cLoadBEFloat(v + 8), cLoadBE32(v + 12),
                                      cLoadBEFloat(v + 16), cLoadBEFloat(v + 20)});
        }
        blocks.push_back(block);
        p += eDynamicVertChunk::GetBlockSize(count);
    }
    return blocks;
}

// Owns the pool, display lists, material and sprite that the draw tests share. The base fixture is
// set up first and torn down last, so the input state exists for as long as the objects its
// handles refer to.
class eInputDrawTest : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        platform::gx::Reset();
        eVideoPlatform::ResetState();
        // With no last material, the first draw of a test has to call Apply. A leftover pointer
        // could suppress it and upset the m_applies counts.
        eMaterial::s_pLastMaterial = nullptr;
        ASSERT_TRUE(m_lists.Ok());
        m_material = new (&m_pool) tInputSpriteMtl(nullptr);
        m_sprite = static_cast<eSprite*>(eSprite::New(&m_pool, nullptr));
        ASSERT_TRUE(cManager::Add(m_material));
        ASSERT_TRUE(cManager::Add(m_sprite));
        m_sprite->m_material = cHandleT<eMaterial>(cHandle(m_material));
        m_sprite->m_size = mVec2(32.0f, 16.0f);
        m_sprite->m_offset = mVec2(4.0f, -2.0f);
    }

    void TearDown() override
    {
        // Cleared before the material is deleted, so that the static pointer does not outlive the
        // object.
        eMaterial::s_pLastMaterial = nullptr;
        // Both objects leave the manager while they are still alive, and are deleted before
        // m_pool, a member, is destroyed.
        cManager::Remove(m_sprite);
        cManager::Remove(m_material);
        delete m_sprite;
        delete m_material;
        platform::gx::Reset();
        InputFixture::TearDown();
    }

    // Remote 0 present with its pointer on and the sprite as its cursor, the pointer at (x, y) with a roll.
    void Pointer(float x, float y, float roll)
    {
        J::eInputState& state = J::s_state[0];
        state.m_present = true;
        state.m_pointerEnabled = true;
        state.m_pointerSprite = cHandleT<eSprite>(cHandle(m_sprite));
        state.m_pointerAlpha = 0.5f;
        state.m_buttons[J::kPointerScreenX].m_value = x;
        state.m_buttons[J::kPointerScreenY].m_value = y;
        state.m_buttons[J::kPointerRoll].m_value = roll;
    }

    cDynamicMemPool m_pool{"InputDraw", 0x10000, 0};
    ScopedDisplayLists m_lists{20000};
    tInputSpriteMtl* m_material = nullptr;
    eSprite* m_sprite = nullptr;
    eCamera m_camera;
};

} // namespace

TEST_F(eInputDrawTest, PointerIsTheSpriteAtThePointerTurnedByItsRoll)
{
    Pointer(100.0f, 50.0f, 1.5707964f);
    J::Draw(m_camera);
    // Only remote 0 was given a pointer, so one apply and one dynamic call also show that the
    // other remotes drew nothing.
    EXPECT_EQ(m_material->m_applies, 1);
    EXPECT_EQ(m_material->m_pCamera, &m_camera);
    EXPECT_EQ(m_material->m_pWorld, nullptr);
    ASSERT_EQ(m_material->m_dynamics, 1);
    EXPECT_EQ(m_material->m_colour.GetColor(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(m_material->m_opacity, 0.5f);
    // The sprite's lower-left at the pointer less its offset, turned about the centre less the offset: the
    // centre of a 32 x 16 block at (96, 52).
    const mOCS& placement = m_material->m_placement;
    // The corner is (100 - 4, 50 + 2) = (96, 52). Half the size, (16, 8), is added to reach the
    // centre (112, 60). Screen y is stored in z, and y stays 0.
    EXPECT_NEAR(placement.origin.x, 112.0f, 1e-4f);
    EXPECT_NEAR(placement.origin.y, 0.0f, 1e-4f);
    EXPECT_NEAR(placement.origin.z, 60.0f, 1e-4f);
    // A roll of pi/2 radians through 3.14159 gives slightly over 90 degrees about y.
    const float degrees = 180.0f * 1.5707964f / 3.14159f;
    mBasis expected;
    expected.SetHPR(0.0f, 0.0f, degrees);
    EXPECT_GT(degrees, 90.0f);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_NEAR(placement[row][col], expected[row][col], 1e-5f) << row << ", " << col;
        }
    }

    const std::vector<Block> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].primitive, GX_QUADS);
    ASSERT_EQ(blocks[0].vertices.size(), 4u);
    const Vertex& bl = blocks[0].vertices[0];
    const Vertex& tr = blocks[0].vertices[2];
    // The vertices are relative to the centre, from (-16, -8) to (16, 8), which is why the
    // placement can turn the sprite about its middle.
    EXPECT_FLOAT_EQ(bl.x, -16.0f);
    EXPECT_FLOAT_EQ(bl.z, -8.0f);
    EXPECT_FLOAT_EQ(tr.x, 16.0f);
    EXPECT_FLOAT_EQ(tr.z, 8.0f);
    EXPECT_EQ(bl.rgba, 0xFFFFFFFFu);
    // Orientation 0: bottom-left takes (s0, t1).
    EXPECT_FLOAT_EQ(bl.s, 0.0f);
    EXPECT_FLOAT_EQ(bl.t, 1.0f);
}

// Each Pointer() call restores the full valid state, so just one condition is missing in each of
// the first three draws. The last two draws have valid state and an index outside the four
// remotes.
TEST_F(eInputDrawTest, PointerNeedsAPresentRemoteItsPointerAndASprite)
{
    Pointer(0.0f, 0.0f, 0.0f);
    J::s_state[0].m_present = false;
    J::DrawPointer(0, m_camera);
    Pointer(0.0f, 0.0f, 0.0f);
    J::s_state[0].m_pointerEnabled = false;
    J::DrawPointer(0, m_camera);
    Pointer(0.0f, 0.0f, 0.0f);
    J::s_state[0].m_pointerSprite = cHandleT<eSprite>();
    J::DrawPointer(0, m_camera);
    Pointer(0.0f, 0.0f, 0.0f);
    J::DrawPointer(4, m_camera);
    J::DrawPointer(-1, m_camera);
    EXPECT_EQ(m_material->m_dynamics, 0);
    EXPECT_TRUE(Blocks().empty());

    // Drawn twice with one material: applied once.
    J::DrawPointer(0, m_camera);
    J::DrawPointer(0, m_camera);
    EXPECT_EQ(m_material->m_applies, 1);
    EXPECT_EQ(m_material->m_dynamics, 2);
    EXPECT_EQ(Blocks().size(), 2u);
}

TEST_F(eInputDrawTest, CursorIsTheSpriteAtTheMousePosition)
{
    eInputMouse::s_state.m_cursorSprite = cHandleT<eSprite>(cHandle(m_sprite));
    eInputMouse::s_state.m_posX = -20;
    eInputMouse::s_state.m_posY = 30;
    eInputMouse::DrawCursor(m_camera);
    ASSERT_EQ(m_material->m_dynamics, 1);
    EXPECT_FLOAT_EQ(m_material->m_opacity, 1.0f);
    // The same sum as for the pointer: x = -20 - 4 + 16 = -8 and z = 30 + 2 + 8 = 40. There is no
    // roll, so the right axis stays (1, 0, 0).
    EXPECT_NEAR(m_material->m_placement.origin.x, -20.0f - 4.0f + 16.0f, 1e-4f);
    EXPECT_NEAR(m_material->m_placement.origin.z, 30.0f + 2.0f + 8.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m_material->m_placement.right.x, 1.0f);

    // Not drawn while the mouse is absent.
    eInputMouse::s_state.m_present = false;
    eInputMouse::Draw(m_camera);
    EXPECT_EQ(m_material->m_dynamics, 1);
}

TEST_F(eInputDrawTest, DragBoxIsFourEdgesInTheDragColour)
{
    // Without a mouse the cursor is not drawn, so the single dynamic call counted below belongs to
    // the drag box, which does not need one.
    eInputMouse::s_state.m_present = false;
    eInputMouse::BeginDrag(mVec2(10.0f, 20.0f), eColor(0x80FF0000u), cHandleT<eMaterial>(cHandle(m_material)));
    eInputMouse::UpdateDrag(mVec2(4.0f, 25.0f));
    eInputMouse::Draw(m_camera);
    EXPECT_EQ(m_material->m_applies, 1);
    EXPECT_EQ(m_material->m_pCamera, &m_camera);
    ASSERT_EQ(m_material->m_dynamics, 1);
    EXPECT_EQ(m_material->m_colour.GetColor(), 0x80FF0000u);
    EXPECT_FLOAT_EQ(m_material->m_opacity, 1.0f);
    // The placement has no offset or turn, so the vertices hold the screen coordinates themselves,
    // with y in z.
    EXPECT_FLOAT_EQ(m_material->m_placement.origin.x, 0.0f);
    EXPECT_FLOAT_EQ(m_material->m_placement.forward.y, 1.0f);

    const std::vector<Block> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].primitive, GX_LINES);
    // Four separate lines of two points each, running from the start corner (10, 20) to (10, 25),
    // (4, 25), (4, 20) and back. The end may lie left of the start; the corners are not sorted.
    const float expected[8][2] = {{10, 20}, {10, 25}, {10, 25}, {4, 25}, {4, 25}, {4, 20}, {4, 20}, {10, 20}};
    ASSERT_EQ(blocks[0].vertices.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const Vertex& v = blocks[0].vertices[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, 0.0f) << i;
        EXPECT_FLOAT_EQ(v.z, expected[i][1]) << i;
        // The vertices stay white; the drag colour reaches the material through ApplyDynamic
        // instead.
        EXPECT_EQ(v.rgba, 0xFFFFFFFFu) << i;
        EXPECT_FLOAT_EQ(v.s, 0.0f) << i;
        EXPECT_FLOAT_EQ(v.t, 0.0f) << i;
    }

    // Ended, or without a material that resolves: nothing.
    eInputMouse::EndDrag();
    eInputMouse::DrawDragBox(m_camera);
    eInputMouse::BeginDrag(mVec2(0.0f, 0.0f), eColor(0xFF00FF00u), cHandleT<eMaterial>());
    eInputMouse::DrawDragBox(m_camera);
    EXPECT_EQ(m_material->m_dynamics, 1);
    EXPECT_EQ(Blocks().size(), 1u);
}

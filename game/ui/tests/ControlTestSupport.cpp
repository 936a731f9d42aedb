/*
 * Starts the video for control tests and reports what a control drew in two ways: sprite and font
 * materials append their tags to the fixture's log, and vertex blocks in the current display list
 * are decoded into quad sizes. SetUp needs the video running before it builds the camera and
 * dialog. Draw notes where the list stood and Quads reads on from there, so call Quads after the
 * Draw it is to measure, before anything else writes to the list.
 */
#include "game/ui/tests/ControlTestSupport.h"

#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/render/video/eVideo.h"
#include "game/script/text/gcStringTable.h"
#include "math/mOCS.h"

#include <cstring>

namespace gx = platform::gx;

namespace {

// Joins the bytes by shifts, most significant first, so the host's byte order does not matter: 3F
// 80 00 00 becomes 0x3F800000, which is 1.0.
float BeFloat(const unsigned char* p)
{
    const std::uint32_t bits = (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                               (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

// The caller owns both lists and texture. The texture is also registered with cManager, so it must
// be removed there before it is destroyed.
void StartUIVideo(std::unique_ptr<ScopedDisplayLists>& lists, unsigned int listCapacity,
                  std::unique_ptr<tWhiteTexture>& texture)
{
    gx::Reset();
    platform::settings::Reset();
    eVideoPlatform::ResetState();
    ASSERT_TRUE(eVideoPlatform::Preinitialize());
    eVideoPlatform::ResetState();
    lists = std::make_unique<ScopedDisplayLists>(listCapacity);
    ASSERT_TRUE(lists->Ok());
    eVideoPlatform::s_viewport = eViewport{};
    eVideoPlatform::s_scissor = eViewport{};
    eVideo::SetViewport(nullptr);
    eVideo::SetFullscreenViewport(eViewport{0, 0, 640, 480});
    texture = std::make_unique<tWhiteTexture>();
    ASSERT_TRUE(cManager::Add(texture.get()));
}

void ControlTest::SetUp()
{
    UITest::SetUp();
    // A failed ASSERT inside StartUIVideo returns from that function alone; this wrapper ends
    // SetUp as well, before the camera and dialog are built on a video that did not start.
    ASSERT_NO_FATAL_FAILURE(StartUIVideo(m_lists, 40000, m_texture));
    m_screen.MakeOrtho(nullptr);
    eVideo::SetCamera(m_screen);
    m_screen.GetOrthoRect(&m_rect);
    // This transform is static, so a value set by an earlier test would otherwise carry over into
    // this one.
    eSprite::s_extraTransform = mOCS::Identity();
    m_dialog = MakeDialog("Controls");
}

// Users go before what they use: dialogs first, then the sprites and fonts, then the materials
// whose handles they hold, and last the texture those materials point to.
void ControlTest::TearDown()
{
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) {
        delete *it;
    }
    // UITest::TearDown walks this same list, so leaving the pointers in it would delete each
    // dialog twice.
    m_dialogs.clear();
    m_lists.reset();
    eVideoPlatform::Uninitialize();
    eVideoPlatform::s_pRenderMode = nullptr;
    gx::Reset();
    m_sprites.clear();
    m_fonts.clear();
    m_materials.clear();
    cManager::Remove(m_texture.get());
    m_texture.reset();
    UITest::TearDown();
}

// The fixture's vectors own the sprite and its material, so the returned handle is meant for use
// until TearDown clears them.
cHandleT<eSprite> ControlTest::Sprite(int tag, float w, float h)
{
    auto* material = new tTaggedMtl(tag, &m_log);
    material->m_blendMode = eMaterial::kBlendModeAlpha2;
    material->m_textures[0] = cHandleT<eTexture>(m_texture.get());
    EXPECT_TRUE(cManager::Add(material));
    m_materials.emplace_back(material);
    auto sprite = std::make_unique<eSprite>(nullptr);
    sprite->m_size = mVec2(w, h);
    sprite->m_material = cHandleT<eMaterial>(material);
    EXPECT_TRUE(cManager::Add(sprite.get()));
    // Taken before the move below, after which sprite.get() would be null.
    const cHandleT<eSprite> handle(sprite.get());
    m_sprites.push_back(std::move(sprite));
    return handle;
}

// With these advances "AB 1" measures 7 + 7 + 4 + 7 = 25. The table holds 64 characters in
// ascending code order: space, '*', 10 digits and 52 letters.
cHandleT<eFont> ControlTest::Font()
{
    auto font = std::make_unique<eFont>(nullptr);
    auto* page = new tTaggedMtl(kTextTag, &m_log);
    page->m_blendMode = eMaterial::kBlendModeAlpha2;
    page->m_textures[0] = cHandleT<eTexture>(m_texture.get());
    EXPECT_TRUE(cManager::Add(page));
    m_materials.emplace_back(page);
    EXPECT_TRUE(font->m_pageMaterials.SetSize(1, cHandleT<eMaterial>(page)));
    std::vector<eFontCharKern> chars;
    auto add = [&](char16_t c, int advance) {
        chars.push_back(eFontCharKern{c, 0, 0, 6, 12, 0, 0, static_cast<std::uint8_t>(advance), 0, 0});
    };
    add(u' ', 4);
    add(u'*', 10);
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        add(c, 7);
    }
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        add(c, 7);
    }
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        add(c, 7);
    }
    EXPECT_TRUE(font->m_chars.SetSize(static_cast<int>(chars.size()), eFontCharKern{}));
    for (int i = 0; i < static_cast<int>(chars.size()); ++i) {
        font->m_chars[i] = chars[static_cast<std::size_t>(i)];
    }
    EXPECT_TRUE(cManager::Add(font.get()));
    const cHandleT<eFont> handle(font.get());
    m_fonts.push_back(std::move(font));
    return handle;
}

std::vector<int> ControlTest::Draw(gcUIControl* control, unsigned int options, float angle)
{
    m_log.clear();
    // Kept as an offset from the list's base, which Quads adds back to find the first block of
    // this draw.
    m_listStart =
        static_cast<std::size_t>(eDisplayList::GetCurrent()->m_pCurrent - eDisplayList::GetCurrent()->m_pBase);
    control->Draw(m_screen, m_rect, m_rect, 1.0f, 1.0f, angle, options);
    std::vector<int> drawn;
    // The swap hands the tags over and leaves m_log empty.
    drawn.swap(m_log);
    return drawn;
}

// Corners 0 and 2 of a quad are opposite, so their difference gives its extent: width from the
// first float of the vertex, height from the third, at byte 8. The differences are signed, so a
// mirrored quad gives a negative size.
std::vector<tQuad> ControlTest::Quads() const
{
    std::vector<tQuad> quads;
    const eDisplayList* list = eDisplayList::GetCurrent();
    for (const unsigned char* p = list->m_pBase + m_listStart; p < list->m_pCurrent;) {
        // The count is big-endian in the block's third and fourth bytes: 00 08 means 8 vertices,
        // which the loop below reads as two quads, at i = 0 and 4.
        const int count = (p[2] << 8) | p[3];
        for (int i = 0; i + 3 < count; i += 4) {
            const unsigned char* v0 = p + 4 + eDynamicVertChunk::kVertexSize * i;
            const unsigned char* v2 = v0 + 2 * eDynamicVertChunk::kVertexSize;
            quads.push_back({BeFloat(v2) - BeFloat(v0), BeFloat(v2 + 8) - BeFloat(v0 + 8)});
        }
        p += eDynamicVertChunk::GetBlockSize(count);
    }
    return quads;
}

// Each text names its own index, so a test that gets "two" knows entry 2 was looked up.
gcStringTable* ControlTest::NumberTable()
{
    auto* table = new (&m_scriptPool) gcStringTable(nullptr);
    EXPECT_TRUE(cManager::Add(table));
    EXPECT_TRUE(table->m_strings.SetSize(4));
    const char16_t* texts[] = {u"zero", u"one", u"two", u"three"};
    for (int i = 0; i < 4; ++i) {
        table->Set(i, texts[i]);
    }
    return table;
}

// The widget pointer goes in and out: null asks for a new object, and it is written back even when
// the read fails, so check the result first.
bool ControlTest::ReadRecord(const snowtools::FieldWriter& record, gcUIWidget** widget)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    record(w);
    // Taken before EndFile, so the reader is expected to stop at the record's end and not after
    // anything EndFile adds.
    const std::size_t end = w.Position();
    w.EndFile();
    cFile file;
    EXPECT_TRUE(file.Open(Put("Dialogs/control.dlg", w).c_str()));
    bool ok = false;
    {
        cReadBlock outer(file, 1);
        cBase* object = *widget;
        ok = outer.ReadBase(&m_pool, m_dialog, object, gcUIWidget::Type());
        *widget = static_cast<gcUIWidget*>(object);
        EXPECT_EQ(file.GetCurrentPos(), end) << "the reader is out of step";
    }
    file.Close(true);
    return ok;
}

/*
 * Checks sprites and fonts as engine objects, with nothing drawn: their type records, how they
 * copy and which references they report. Objects are made in the fixture's own pool, and those
 * that a handle must find are also added to the instance table. Reference passes feed a callback
 * that stores (referrer, object) pairs in order, so both the sequence and the parentage can be
 * compared. A pass is identified by a mark that stays on the objects it visited, so a fresh pass
 * over the same objects uses a different mark.
 */
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

using Visit = std::pair<cBase*, cBase*>;

// The context is the pointer given to VisitReferences and has to be a vector of Visit, since the
// cast cannot check it.
void Record(cBase* referrer, cBase* object, void* context)
{
    static_cast<std::vector<Visit>*>(context)->push_back(Visit(referrer, object));
}

// Goes through the untyped cHandle, which lets the tests put a plain sprite where a material
// handle is expected.
template <class T> cHandleT<T> HandleOf(const cObject* object)
{
    return cHandleT<T>(cHandle(object));
}

} // namespace

// Objects in a pool of their own; referenced ones are in the instance table.
class SpriteFont : public ::testing::Test
{
protected:
    // New returns a base pointer, so the result is cast down. It may be null, in which case
    // nothing is registered and null goes back to the caller. Pass true for an object that a
    // handle must resolve to; the caller deletes it.
    template <class T> T* Make(bool managed)
    {
        T* object = static_cast<T*>(T::New(&m_pool, nullptr));
        if (object != nullptr && managed) {
            EXPECT_TRUE(cManager::Add(object));
        }
        return object;
    }

    cDynamicMemPool m_pool{"SpriteFont", 0x10000, 0};
};

TEST_F(SpriteFont, TypeRecordsNameTheirFilesAndCreationFunctions)
{
    const struct
    {
        const cType* type;
        unsigned int id;
        const char* directory;
        const char* extension;
        cNewFunc newFunc;
    } table[] = {
        {eSprite::Type(), 61, "Sprites", "spr", &eSprite::New},
        {eFont::Type(), 64, "Fonts", "fnt", &eFont::New},
    };
    // The creation function is checked twice, here through the type record and after the loop
    // through the class's own accessor, because the two could come to disagree.
    for (const auto& t : table) {
        EXPECT_EQ(t.type->GetTypeId(), t.id);
        EXPECT_STREQ(t.type->GetDataDirectory(), t.directory);
        EXPECT_STREQ(t.type->GetFileExtension(), t.extension);
        EXPECT_EQ(t.type->GetFlags(), 5u);
        EXPECT_EQ(t.type->GetNewFunc(), t.newFunc);
        EXPECT_EQ(t.type->GetParentType(), cObject::Type());
    }
    EXPECT_EQ(eSprite::GetNewFunc(), &eSprite::New);
    EXPECT_EQ(eFont::GetNewFunc(), &eFont::New);
}

TEST_F(SpriteFont, SpriteCopySharesItsMaterialAndCopiesEveryField)
{
    // A sprite plays the material here: copying deals with the handle and does not call the object
    // behind it.
    cObject* material = Make<eSprite>(true);
    eSprite* source = Make<eSprite>(false);
    eSprite* dest = Make<eSprite>(false);
    ASSERT_NE(dest, nullptr);
    // The default size is checked first. It differs from the source's 64 x 16, so the later match
    // must come from the copy.
    EXPECT_EQ(dest->m_size.x, 32.0f);
    EXPECT_EQ(dest->m_texCoord2.y, 1.0f);

    source->SetName("arrow");
    source->AddFlags(cObject::kFlagProperty);
    source->m_nOrientation = 2;
    source->m_material = HandleOf<eMaterial>(material);
    source->m_size = mVec2(64.0f, 16.0f);
    source->m_texCoord1 = mVec2(0.25f, 0.5f);
    source->m_texCoord2 = mVec2(0.75f, 1.0f);
    source->m_offset = mVec2(-3.0f, 4.0f);
    // The destination gets an identity of its own before the copy, and it must survive: name and
    // flags are carried over, the GUID is not.
    dest->SetGUID(cGUID(1, 2));
    dest->AssignCopy(source);

    EXPECT_STREQ(dest->GetName().Get(), "arrow");
    EXPECT_TRUE(dest->HasFlags(cObject::kFlagProperty));
    EXPECT_EQ(dest->GetGUID(), cGUID(1, 2));
    EXPECT_EQ(dest->m_nOrientation, 2u);
    // The same material object, not a copy of it.
    EXPECT_EQ(dest->m_material.GetWord(), source->m_material.GetWord());
    // The qualified call fetches the untyped object, which matters because the object behind this
    // material handle is really a sprite.
    EXPECT_EQ(dest->m_material.cHandle::Get(), material);
    EXPECT_EQ(dest->m_size.x, 64.0f);
    EXPECT_EQ(dest->m_texCoord1.y, 0.5f);
    EXPECT_EQ(dest->m_texCoord2.x, 0.75f);
    EXPECT_EQ(dest->m_offset.x, -3.0f);
    delete dest;
    delete source;
    delete material;
}

TEST_F(SpriteFont, SpriteVisitsItselfThenItsMaterial)
{
    cObject* material = Make<eSprite>(true);
    eSprite* sprite = Make<eSprite>(true);
    sprite->m_material = HandleOf<eMaterial>(material);
    std::vector<Visit> visits;
    // 0x0200 is the mark of this pass. The sprite is the starting point, so its own entry has no
    // referrer, while the material's entry names the sprite.
    sprite->VisitReferences(0x0200, nullptr, Record, &visits, 0);
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0], Visit(nullptr, sprite));
    EXPECT_EQ(visits[1], Visit(sprite, material));
    EXPECT_TRUE(material->WasReferenceVisited(0x0200));

    // A material this pass has seen is only reported; a stale handle is skipped.
    visits.clear();
    sprite->VisitReferences(0x0200, nullptr, Record, &visits, 0);
    EXPECT_EQ(visits.size(), 2u);
    // Deleting the material is enough to make the sprite's handle stale; the handle itself is not
    // cleared.
    delete material;
    visits.clear();
    // A new mark starts a separate pass, so the missing material entry is due to the dead handle
    // and not to an earlier visit.
    sprite->VisitReferences(0x0400, nullptr, Record, &visits, 0);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].second, sprite);
    delete sprite;
}

TEST_F(SpriteFont, FontCopyCopiesItsArraysAndVisitsItsPages)
{
    cObject* pageA = Make<eSprite>(true);
    cObject* pageB = Make<eSprite>(true);
    eFont* source = Make<eFont>(true);
    eFont* dest = Make<eFont>(false);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(dest->m_fScale, 1.0f);
    EXPECT_EQ(dest->m_fLineHeight, 16.0f);

    // A font with no pages reports only itself.
    std::vector<Visit> visits;
    source->VisitReferences(0x0200, nullptr, Record, &visits, 0);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].second, source);

    ASSERT_TRUE(source->m_pageMaterials.SetSize(2, cHandleT<eMaterial>()));
    source->m_pageMaterials[0] = HandleOf<eMaterial>(pageA);
    source->m_pageMaterials[1] = HandleOf<eMaterial>(pageB);
    eFontCharKern kern{};
    kern.m_nChar = u'A';
    kern.m_nAdvance = 9;
    // The three entries are filled with the same record, so checking the last one later shows that
    // the copy reached the end of the array.
    ASSERT_TRUE(source->m_chars.SetSize(3, kern));
    ASSERT_TRUE(source->m_pageInfo.SetSize(2, eFont::ePageInfo{0.5f, 0.25f}));
    source->m_nValueA = 7;
    source->m_fScale = 2.0f;
    source->m_fNominalSize = 12.0f;
    source->m_fLineHeight = 20.0f;
    source->m_fBaselineOffset = -1.0f;
    source->m_fEllipsisWidth = 15.0f;
    dest->AssignCopy(source);
    EXPECT_EQ(dest->m_nValueA, 7u);
    ASSERT_EQ(dest->m_pageMaterials.GetSize(), 2);
    EXPECT_EQ(dest->m_pageMaterials[1].GetWord(), source->m_pageMaterials[1].GetWord());
    // The handles are equal but the arrays are separate, so the two fonts share page materials
    // without sharing storage.
    EXPECT_NE(dest->m_pageMaterials.GetData(), source->m_pageMaterials.GetData());
    // The copied array comes from the destination's pool and not from some default heap, which the
    // leak check at the end depends on.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(dest->m_chars.GetData()), &m_pool);
    EXPECT_EQ(dest->m_fScale, 2.0f);
    EXPECT_EQ(dest->m_fNominalSize, 12.0f);
    EXPECT_EQ(dest->m_fLineHeight, 20.0f);
    EXPECT_EQ(dest->m_fBaselineOffset, -1.0f);
    EXPECT_EQ(dest->m_fEllipsisWidth, 15.0f);
    ASSERT_EQ(dest->m_chars.GetSize(), 3);
    EXPECT_EQ(dest->m_chars[2].m_nAdvance, 9);
    ASSERT_EQ(dest->m_pageInfo.GetSize(), 2);
    EXPECT_EQ(dest->m_pageInfo[1].m_fInvHeight, 0.25f);
    // A second copy of the same counts keeps the storage.
    const void* chars = dest->m_chars.GetData();
    dest->AssignCopy(source);
    // An unchanged address means the arrays were filled in place. Copying repeatedly between fonts
    // of equal counts therefore does not allocate again.
    EXPECT_EQ(dest->m_chars.GetData(), chars);

    // Pages are visited in order, after the font itself.
    visits.clear();
    // The font already carries 0x0200 from the pass above, so this one needs another mark.
    source->VisitReferences(0x0400, nullptr, Record, &visits, 0);
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].second, source);
    EXPECT_EQ(visits[1], Visit(source, pageA));
    EXPECT_EQ(visits[2], Visit(source, pageB));

    // Deleting a font returns all its storage to the pool.
    delete dest;
    delete source;
    delete pageA;
    delete pageB;
    // The pool has to be completely empty, so an array that a font failed to release would show up
    // here as a remainder.
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u);
}

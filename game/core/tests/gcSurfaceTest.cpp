/*
 * Tests loading, event running and copying of gcSurface against surface files built in memory by a
 * chunk writer. SurfaceRecord writes a record with a chosen version and number of events,
 * ReadSurface stores it as a file and reads it back into a new surface, and RaiseAll runs the
 * surface's events. The statement in each event adds the name of the event running it to a shared
 * static list, so comparing that list with the expected names shows which events were filled and
 * in what order they ran.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/core/content/gcSurface.h"
#include "game/core/tests/EventNoteTest.h"
#include "game/script/core/gcAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A statement that notes the event it runs in.
class tSurfaceNote : public gcAction
{
    SNOW_TYPE(tSurfaceNote)
public:
    explicit tSurfaceNote(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        // The name comes from the event on top of the script stack, so this may only be evaluated
        // while an event is running.
        s_events.emplace_back(gcEvent::gcStack::s_pCurStackItem->pEvent->GetName());
        return 1.0f;
    }
    static void Forget() { s_events.clear(); }
    static std::vector<std::string> s_events;
};
SNOW_DEFINE_TYPE(tSurfaceNote, gcAction, 746)
std::vector<std::string> tSurfaceNote::s_events;

namespace {

// An event record holding one noting statement.
void NotingEvent(snowtools::ChunkFileWriter& w)
{
    // The number must equal the type id given to SNOW_DEFINE_TYPE above, since the record names
    // its statement by that id.
    WriteNotingEvent(w, 746);
}

// A surface record: the version's events each note themselves. The engine part is of version 14
// (mask 6, flags 0x12, colour, a null table, index 3, slide and conveyor fields).
void SurfaceRecord(snowtools::ChunkFileWriter& w, uint32_t version, int events)
{
    w.BeginBlock(version);
    w.BeginBlock(14);
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name("Ice");
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
    w.U32(6);
    w.U32(0x12);
    w.U32(0xFF102030);
    w.S16(-1);
    w.S16(1);
    w.U32(3);
    w.F32(0.5f);
    w.F32(2.0f);
    w.F32(90.0f);
    w.F32(1.5f);
    w.EndBlock();
    // Events follow the closed engine block but stay inside the outer version block, one record
    // after another.
    for (int i = 0; i < events; ++i) {
        NotingEvent(w);
    }
    w.EndBlock();
}

class gcSurfaceTest : public EventNoteTest<tSurfaceNote>
{
protected:
    std::unique_ptr<gcSurface> ReadSurface(uint32_t version, int events, bool* read)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        SurfaceRecord(w, version, events);
        // The marker sits directly after the record, so a read that stops short or runs past the
        // end, even a refused one, fails to find it.
        w.U32(0xC0FFEE);
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Surfaces/ice.srf", w).c_str()));
        cReadBlock outer(file, 1);
        std::unique_ptr<gcSurface> surface(static_cast<gcSurface*>(gcSurface::New(&m_pool, nullptr)));
        *read = surface->Read(file, &m_pool);
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu) << "the record was not left at its end";
        return surface;
    }

    static std::vector<std::string> RaiseAll(const gcSurface& surface)
    {
        // The list is static and outlives each surface, so notes from an earlier run must go
        // first.
        tSurfaceNote::s_events.clear();
        for (const gcEvent* e : {&surface.OnTouched, &surface.OnTouchedCastRay, &surface.OnTouchedAttack,
                                 &surface.OnTouchedProjectile, &surface.OnTouchedRigidBody}) {
            gcEventParams params;
            gcEventStackData data;
            e->Run(params, data);
        }
        return tSurfaceNote::s_events;
    }

    // Surfaces are created from this pool; as a fixture member it outlives the ones held by a test
    // body.
    cDynamicMemPool m_pool{"Surfaces", 0x20000, 0};
};

TEST_F(gcSurfaceTest, TakesItsRecordFromTheEngineSurface)
{
    const cType* type = gcSurface::Type();
    EXPECT_EQ(type->GetTypeId(), 126u);
    EXPECT_EQ(type->GetParentType(), eSurface::Type());
    EXPECT_STREQ(type->GetDataDirectory(), "Surfaces");
    EXPECT_STREQ(type->GetFileExtension(), "srf");
    EXPECT_EQ(type->GetFlags(), 5u);
    EXPECT_EQ(eSurface::GetNewFunc(), nullptr);
}

TEST_F(gcSurfaceTest, EachVersionFillsItsEvents)
{
    struct Case
    {
        uint32_t version;
        int events;
        std::vector<std::string> raised;
    };
    // Version 4 adds two events at once, so the counts go 1, 2, 4, 5.
    const Case kCases[] = {
        {2, 1, {"OnTouched"}},
        {3, 2, {"OnTouched", "OnTouchedCastRay"}},
        {4, 4, {"OnTouched", "OnTouchedCastRay", "OnTouchedAttack", "OnTouchedProjectile"}},
        {5, 5, {"OnTouched", "OnTouchedCastRay", "OnTouchedAttack", "OnTouchedProjectile", "OnTouchedRigidBody"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.version);
        bool read = false;
        std::unique_ptr<gcSurface> surface = ReadSurface(c.version, c.events, &read);
        EXPECT_TRUE(read);
        EXPECT_STREQ(surface->GetName().Get(), "Ice");
        EXPECT_EQ(surface->m_nCollisionMask, 6u);
        EXPECT_EQ(surface->m_nFlags, 0x12u);
        EXPECT_EQ(surface->m_nColour, 0xFF102030u);
        EXPECT_EQ(surface->m_nPropertyIndex, 3u);
        EXPECT_FLOAT_EQ(surface->m_fConveyorSpeed, 1.5f);
        EXPECT_EQ(RaiseAll(*surface), c.raised);
    }
    // These are the versions just outside the accepted 2 to 5. The mask stays at 1 instead of the
    // record's 6, which shows that a refused record leaves it untouched.
    for (uint32_t version : {1u, 6u}) {
        // Starts as true so that the false expected below has to come from Read.
        bool read = true;
        std::unique_ptr<gcSurface> surface = ReadSurface(version, 1, &read);
        EXPECT_FALSE(read) << version;
        EXPECT_TRUE(RaiseAll(*surface).empty());
        EXPECT_EQ(surface->m_nCollisionMask, 1u);
    }
}

TEST_F(gcSurfaceTest, ACopyTakesTheSurfaceAndItsEvents)
{
    bool read = false;
    std::unique_ptr<gcSurface> source = ReadSurface(5, 5, &read);
    ASSERT_TRUE(read);
    std::unique_ptr<gcSurface> copy(static_cast<gcSurface*>(gcSurface::New(&m_pool, nullptr)));
    copy->AssignCopy(source.get());
    EXPECT_EQ(copy->m_nFlags, 0x12u);
    EXPECT_FLOAT_EQ(copy->m_fSlideMinSpeed, 2.0f);
    // The source goes before the copy's events run, so statements shared with it could not pass
    // unnoticed as the copy's own.
    source.reset();
    EXPECT_EQ(RaiseAll(*copy).size(), 5u) << "the copy holds statements of its own";
}

} // namespace

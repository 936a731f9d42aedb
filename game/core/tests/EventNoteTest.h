#pragma once
// A data-file test whose records run events that note themselves through the action class Note; each
// test starts with events on and nothing noted.

#include "core/tests/DataFileFixture.h"
#include "game/script/core/gcEvent.h"

// An event record holding one statement of the note class with type id noteType.
inline void WriteNotingEvent(snowtools::ChunkFileWriter& w, uint32_t noteType)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.S32(1);
    w.BeginObject(noteType, 3);
    w.BeginBlock(1);
    w.EndBlock();
    w.Bool(false);
    w.EndBlock();
    w.EndBlock();
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

template <class Note> class EventNoteTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        gcEvent::s_nEnableEvents = 1;
        Note::Type(); // registered before a record names it
        Note::Forget();
    }
};

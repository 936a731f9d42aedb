#pragma once
// A data-file test whose records run events that note themselves through the action class Note; each
// test starts with events on and nothing noted.

#include "core/tests/DataFileFixture.h"
#include "game/script/core/gcEvent.h"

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

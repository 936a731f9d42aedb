/*
 * Drives cinematic runs through voice-over lines, subtitles, saving and restoring, and checks what
 * a run plays, shows and reports to scripts. A test builds a cinematic from a list of event times,
 * hangs voice-overs, texts or dialogs on its events, starts a run and advances it with Update,
 * whose argument is a step in ticks. Results are read from the run, the audio channels, the text
 * controls and a shared log. Recording actions on the two voice-over game events fill that log and
 * TakeHeard empties it, so a check sees what fired since the last take. Audio, interface,
 * viewports and settings are global, which makes the order of setup and teardown matter.
 */
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioChannel.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcVoiceOver.h"
#include "game/cinematic/tests/CinematicRunFixture.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/controls/gcUITextControl.h"
#include "platform/os/StandInRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one fired event saw.
struct Heard
{
    std::string name;
    // Compared and printed as addresses, never dereferenced, so an entry may name an object that
    // has since been deleted.
    cBase* objects[3];
    float arg;
    // The exact float comparison works because the expected values, 0, 0.5 and 1, have exact
    // binary forms.
    friend bool operator==(const Heard& a, const Heard& b)
    {
        return a.name == b.name && a.objects[0] == b.objects[0] && a.objects[1] == b.objects[1] &&
               a.objects[2] == b.objects[2] && a.arg == b.arg;
    }
};
// Lives as long as the process and is shared by the tests, so SetUp has to clear it.
std::vector<Heard> s_heard;

// Found by googletest through the namespace of Heard, so that a failed comparison of logs prints
// names, objects and argument instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Heard& h)
{
    return out << h.name << "(" << h.objects[0] << ", " << h.objects[1] << ", " << h.objects[2] << "; " << h.arg << ")";
}

// A script statement that, when its event fires, copies the event's name, three object parameters
// and first float argument into s_heard.
class tHear : public gcAction
{
public:
    tHear(cBase* owner, std::string name) : gcAction(owner), m_name(std::move(name)) {}
    // Copies nothing, so an action assigned from another keeps its own name.
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        // The parameters are those of the event being fired and are used without a null test, so
        // this action must be evaluated from inside a firing event.
        const gcEventParams* params = gcEvent::GetCurParams();
        s_heard.push_back({m_name,
                           {params->pObject[0], params->pObject[1], params->pObject[2]},
                           gcEvent::GetCurStackData()->fArg[0]});
        return 1.0f;
    }
    std::string m_name;
};

// Appends a recorder behind whatever statements the event already has. Statements added later by a
// test therefore come after the recorder.
void Hear(gcEvent& event, const std::string& name)
{
    event.GetStatements().Append(new tHear(&event, name));
}

// Hands over the log and leaves it empty in one step. A second call with no event in between
// returns an empty vector, which tests use to show that nothing fired.
std::vector<Heard> TakeHeard()
{
    std::vector<Heard> heard;
    heard.swap(s_heard);
    return heard;
}

using TextRef = gcUITextControl::TextRef;

// A text control that counts the changes of its text.
class tCountedText : public gcUITextControl
{
public:
    using gcUITextControl::gcUITextControl;
    // The base class handles the change first, then it is counted. Clearing a text counts as well
    // as setting one, so tests can tell an untouched control from one written and cleared again.
    void OnTextChanged() override
    {
        gcUITextControl::OnTextChanged();
        ++m_nChanges;
    }
    int GetNumSetText() const { return m_nChanges; }
    int m_nChanges = 0;
};

// Adds to the run fixture an audio system, a table of four strings, recorders on the voice-over
// events, and ownership of the objects and widgets that tests create.
class CinematicVoiceOverTest : public CinematicRunFixture
{
protected:
    void SetUp() override
    {
        StartStage();
        // Drops entries a previous test left untaken, which would otherwise show up in this test's
        // first TakeHeard.
        s_heard.clear();
        Hear(m_game.GetEvent(gcGame::kEventCinematicVOStarted), "VOStarted");
        Hear(m_game.GetEvent(gcGame::kEventCinematicVOEnded), "VOEnded");
        // A fatal failure here skips the rest of SetUp and the test body, but googletest still
        // calls TearDown, which therefore has to cope with a null m_streamed and empty lists.
        ASSERT_TRUE(eAudio::Initialize(0));
        m_table = Keep(new (&m_pool) gcStringTable(nullptr));
        m_table->m_strings.SetSize(4);
        for (int slot = 0; slot < 4; ++slot) {
            auto* string = static_cast<gcString*>(gcString::New(&m_pool, m_table));
            // The four strings share one text, so tests tell them apart by handle and never by
            // content.
            string->SetText(u"line");
            // The slot sits in the low 16 bits below a fixed upper part: slot 2 gets the handle
            // word 0x400002.
            string->SetHandle(cSubHandleT<gcString>((0x40u << 16) | static_cast<unsigned int>(slot)));
            m_table->m_strings[slot] = string;
        }
    }

    void TearDown() override
    {
        // Runs go first, while the cinematics, dialogs and voice-overs they refer to still exist.
        StopAllRuns();
        // Dialogs still open must leave the interface before the loops below delete them and their
        // controls.
        gcUI::s_fullscreenUI.CloseAllDialogs();
        // Null unless the test made a streamed cinematic, and deleting null does nothing.
        delete m_streamed;
        DeleteGroups();
        // Text controls go before the dialogs they were inserted into, since those are in
        // m_objects and are deleted by the next loop.
        for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it) {
            delete *it;
        }
        // Newest first, so the string table, which SetUp keeps before anything else, is deleted
        // last.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            delete *it;
        }
        eAudio::StopAllSounds();
        EndStage();
    }

    // Registers an object with the manager under a fresh GUID, marks it loaded and takes ownership
    // until TearDown. It returns its argument, so it can wrap a new expression.
    template <class T> T* Keep(T* object)
    {
        // The counter is raised before use, so two kept objects never share a GUID. The GUID is
        // set before Add, which registers the object.
        object->SetGUID(cGUID(0xA0, ++m_nGuids));
        // ASSERT_TRUE needs a function returning void, so a failed registration is reported here
        // and the test goes on.
        EXPECT_TRUE(cManager::Add(object));
        object->AddFlags(cObject::kFlagLoaded);
        m_objects.push_back(object);
        return object;
    }

    // The string in slot of the fixture's table.
    TextRef Line(int slot) const
    {
        return TextRef(cHandleT<gcStringTable>(m_table), m_table->m_strings[slot]->GetHandle());
    }

    // A cinematic with one event per time, held by the streamed cinematic when streamed.
    gcCinematic* Make(const std::vector<int>& times, bool streamed = false)
    {
        gcCinematic* cinematic = nullptr;
        if (streamed) {
            // There is a single member for the streamed cinematic, so a test should ask for at
            // most one. Its cinematic belongs to it and is not deleted separately.
            m_streamed = new (&m_pool) gcStreamedCinematic(nullptr, false);
            cinematic = m_streamed->GetCinematic();
        } else {
            cinematic = AddCinematic();
        }
        cinematic->m_events.SetSize(static_cast<int>(times.size()));
        for (std::size_t i = 0; i < times.size(); ++i) {
            auto* event = new (&m_pool) gcCinematicEvent(cinematic);
            // Counted in ticks from the start of the run. The tests list the times in ascending
            // order.
            event->m_time = times[i];
            cinematic->m_events[static_cast<int>(i)] = event;
        }
        return cinematic;
    }
    gcCinematicInstance* Start(gcCinematic* cinematic, const cHandle& initiator = cHandle())
    {
        // The qualified name is needed because this overload hides the one of the base class.
        return CinematicRunFixture::Start(cinematic, initiator, 0.5f, false);
    }
    // A voice-over of ticks whose texts are strings 2 and 3 of the table.
    gcVoiceOver* MakeVoiceOver(int ticks)
    {
        gcVoiceOver* voiceOver = AddVoiceOver(ticks);
        voiceOver->AddFlags(cObject::kFlagLoaded);
        voiceOver->m_firstTextTable = cHandle(m_table);
        // Strings 2 and 3 leave 0 and 1 free for texts set on events, so where both are in play
        // the string shown tells which source it came from.
        voiceOver->m_nFirstTextString = Line(2).GetSubHandle().GetWord();
        voiceOver->m_secondTextTable = cHandle(m_table);
        voiceOver->m_nSecondTextString = Line(3).GetSubHandle().GetWord();
        return voiceOver;
    }
    // A dialog with one text control, as a subtitle pair of the cinematic.
    tCountedText* MakeDialog(cHandle* dialogHandle, unsigned int* control)
    {
        // The dialog goes to m_objects and its control to m_widgets, which lets TearDown delete
        // the control first.
        auto* dialog = Keep(new (&m_pool) gcUIDialog(nullptr));
        auto* text = new tCountedText(nullptr);
        m_widgets.push_back(text);
        // Inserted before its handle is read, so the word passed back is the one the control has
        // inside the dialog.
        text->InsertIntoDialog(dialog);
        *dialogHandle = cHandle(dialog);
        *control = text->GetHandle().GetWord();
        return text;
    }
    // Splits the reference into the table handle and the raw string word that an event stores.
    static void SetText(gcCinematicEvent* event, const TextRef& text)
    {
        event->m_textTable = cHandle(text.Get());
        event->m_nTextString = text.GetSubHandle().GetWord();
    }

    gcStreamedCinematic* m_streamed = nullptr;
    // Owned through m_objects, like other kept objects, so it is not deleted through this pointer.
    gcStringTable* m_table = nullptr;
    std::vector<cObject*> m_objects;
    // Holds controls made by MakeDialog. A control created directly in a dialog's tree is not
    // listed here.
    std::vector<gcUIWidget*> m_widgets;
};

// Both bounds are inclusive. Used to tell a line played on the voice-over group from one played in
// a speaker's sound slot.
bool IsVoiceOverChannel(int channel)
{
    const eAudioGroup& group = eAudio::s_groups[eAudio::kGroupVoiceOver];
    return channel >= group.m_nFirstChannel && channel <= group.m_nLastChannel;
}

// Checks the life of one line from start to end, with an unrelated event firing in the middle.
TEST_F(CinematicVoiceOverTest, ALineWithoutSpeakerPlaysOnTheVoiceOverChannelsUntilItsEnd)
{
    gcEntity* listed[2] = {MakeEntity(), MakeEntity()};
    gcCinematic* cinematic = Make({1200, 1300, 5000});
    gcCinematicEvent* first = cinematic->GetEvent(0);
    first->m_voiceOver = cHandle(MakeVoiceOver(600));
    for (gcEntity* entity : listed) {
        // Grows the array by one element filled with the entity's handle, which keeps the entities
        // in the order the event later reports them.
        first->m_listedObjects.SetSize(first->m_listedObjects.GetSize() + 1, cHandle(entity));
    }
    // The second event has a text but no voice-over: it changes nothing while the line plays.
    SetText(cinematic->GetEvent(1), Line(0));
    gcCinematicInstance* run = Start(cinematic);
    // The event at 1200 fires in this step, and the line of 600 ticks gets its end at 1200 + 600 =
    // 1800.
    run->Update(1200);
    EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), 1800);
    EXPECT_TRUE(run->IsLinePlaying());
    const int channel = run->GetLineChannel();
    EXPECT_TRUE(IsVoiceOverChannel(channel)) << channel;
    EXPECT_TRUE(eAudio::IsPlayingSound(channel));
    EXPECT_EQ(run->GetSpeaker().Get(), nullptr);
    // The first object is the speaker, null here, and the other two are the listed entities. The
    // argument follows the line's length: 600 ticks arrive as 1.0.
    EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{"VOStarted", {nullptr, listed[0], listed[1]}, 1.0f}}));

    run->Update(100);
    EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), 1800) << "an event without a voice-over keeps the line";
    EXPECT_TRUE(run->IsLinePlaying());
    EXPECT_TRUE(TakeHeard().empty());

    // Brings the time to 1300 + 499 = 1799, one tick short of the end. The next step of 10 passes
    // 1800 and ends the line.
    run->Update(499);
    EXPECT_TRUE(run->IsLinePlaying()) << "the line ends in the step that starts at its end";
    run->Update(10);
    EXPECT_FALSE(run->IsLinePlaying());
    EXPECT_FALSE(eAudio::IsPlayingSound(channel));
    EXPECT_EQ(run->GetLineChannel(), -1);
    // The ending event carries neither the listed objects nor a length.
    EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{"VOEnded", {nullptr, nullptr, nullptr}, 0.0f}}));
}

// The lines overlap by a single tick on purpose, so the second must cut off the first rather than
// follow its natural end.
TEST_F(CinematicVoiceOverTest, ASecondLineStopsTheFirstBeforeItStarts)
{
    gcCinematic* cinematic = Make({0, 300});
    gcVoiceOver* firstLine = MakeVoiceOver(600);
    cinematic->GetEvent(0)->m_voiceOver = cHandle(firstLine);
    cinematic->GetEvent(1)->m_voiceOver = cHandle(MakeVoiceOver(300));
    gcCinematicInstance* run = Start(cinematic);
    run->Update(1);
    TakeHeard();
    // The first line started at time 1 and would end at 601. This step reaches 300, where the
    // second starts and ends at 300 + 300 = 600, so an end time of 600 proves the replacement.
    run->Update(299);
    for (int channel = 0; channel < eAudio::s_nChannels; ++channel) {
        // A channel counts against the first line only if it both refers to that voice-over and is
        // playing.
        const bool first = eAudio::s_channels[channel].m_soundData.Get() == firstLine;
        EXPECT_FALSE(first && eAudio::IsPlayingSound(channel)) << "the first line still sounds on " << channel;
    }
    EXPECT_TRUE(eAudio::IsPlayingSound(run->GetLineChannel()));
    EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), 600);
    const std::vector<Heard> heard = TakeHeard();
    // Fatal, because the lines below index the two entries. Their order shows that the old line
    // was ended before the new one was announced.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "VOEnded");
    EXPECT_EQ(heard[1].name, "VOStarted");
    // Half the value a line of 600 ticks reports, since this one lasts 300.
    EXPECT_EQ(heard[1].arg, 0.5f);
    EXPECT_TRUE(run->IsLinePlaying());
}

TEST_F(CinematicVoiceOverTest, TheSuppressBitKeepsTimingAndTextButPlaysNoSoundAndTellsNoScript)
{
    gcCinematic* cinematic = Make({0, 2000});
    tCountedText* text = MakeDialog(&cinematic->m_subtitleDialog, &cinematic->m_nSubtitleControl);
    cinematic->GetEvent(0)->m_voiceOver = cHandle(MakeVoiceOver(600));
    // Set before the run starts, so the event at time 0 already fires under it.
    gcGameSettings::Get()->m_nStateFlags |= gcGameSettings::kRestoring;
    gcCinematicInstance* run = Start(cinematic);
    run->Update(1);
    // The event due at 0 fires in a step that ends at time 1, and the end is counted from there: 1
    // + 600 = 601. The timing holds although no sound plays.
    EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), 601);
    EXPECT_FALSE(run->IsLinePlaying());
    EXPECT_EQ(run->GetLineChannel(), -1);
    EXPECT_EQ(text->GetStringEntry(), Line(2));
    // Reaches 701, past the end at 601, so the text must be cleared by time alone, without a sound
    // that finishes.
    run->Update(700);
    EXPECT_EQ(text->GetStringEntry(), TextRef()) << "the line's end clears its text";
    EXPECT_TRUE(TakeHeard().empty());
    for (int channel = 0; channel < eAudio::s_nChannels; ++channel) {
        EXPECT_FALSE(eAudio::IsPlayingSound(channel)) << channel;
    }
}

TEST_F(CinematicVoiceOverTest, TheSpeakerOrItsRelatedEntitySpeaksTheLine)
{
    auto* relationships = Keep(new (&m_pool) gcEnumeration(nullptr));
    // An indexed enumeration of two entries makes entry 1 valid without naming anything. The
    // relationship can thus be looked up but leads to no entity.
    relationships->nFlags = gcEnumeration::kFlagIndexed;
    relationships->nCount = 2;
    const gcEnumeration::EntryRef entry = relationships->Get(1);
    ASSERT_TRUE(gcEnumeration::IsValidEntry(entry));

    gcEntity* speaker = MakeEntity();
    gcCinematic* cinematic = Make({0, 5000});
    gcCinematicEvent* event = cinematic->GetEvent(0);
    event->m_voiceOver = cHandle(MakeVoiceOver(600));
    event->m_speaker = cHandle(speaker);
    auto* slot = static_cast<gcValNumber*>(gcValNumber::New(&m_pool, event));
    // The fraction shows that the value is cut and not rounded: 2.75 selects slot 2.
    slot->SetValue(2.75f);
    event->m_soundSlot.Set(slot);

    struct Case
    {
        const char* what;
        bool related;
        bool nonPositional;
        cBase* expectedSpeaker;
        // -1 stands for no sound slot, in which case the line must be on a voice-over channel.
        int expectedSlot;
    };
    const Case kCases[] = {
        {"the speaker, in its evaluated slot", false, false, speaker, 2},
        {"non-positional: on the voice-over channels", false, true, speaker, -1},
        {"a relationship that names no entity: no speaker", true, false, nullptr, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The cases share one event, so both relationship fields are written each time and nothing
        // carries over from the case before.
        event->m_relationshipEnumeration = c.related ? cHandle(relationships) : cHandle();
        event->m_nRelationshipEntry = c.related ? entry.GetSubHandle().GetWord() : 0;
        event->m_bNonPositional = c.nonPositional;
        gcCinematicInstance* run = Start(cinematic);
        run->Update(1);
        EXPECT_EQ(run->GetSpeaker().Get(), c.expectedSpeaker);
        EXPECT_EQ(run->GetLineSoundSlot(), c.expectedSlot);
        EXPECT_EQ(IsVoiceOverChannel(run->GetLineChannel()), c.expectedSlot < 0);
        EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{"VOStarted", {c.expectedSpeaker, nullptr, nullptr}, 1.0f}}));
        // Stopping in the middle of the line must still report its end, with the same speaker as
        // its start. It also clears the way for the next case, which starts the same cinematic
        // again.
        run->Stop(false);
        EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{"VOEnded", {c.expectedSpeaker, nullptr, nullptr}, 0.0f}}));
    }
}

// The references a line reads are data: a text table or a relationship enumeration that names an object of
// another class gives no text and relates nothing, instead of having that object read as a table or an
// enumeration.
TEST_F(CinematicVoiceOverTest, ReferencesOfAnotherClassGiveNoTextAndRelateNothing)
{
    gcCinematic* cinematic = Make({0, 400, 5000});
    tCountedText* text = MakeDialog(&cinematic->m_subtitleDialog, &cinematic->m_nSubtitleControl);
    tCountedText* second = MakeDialog(&cinematic->m_secondDialog, &cinematic->m_nSecondControl);
    auto* enumeration = Keep(new (&m_pool) gcEnumeration(nullptr));
    enumeration->nFlags = gcEnumeration::kFlagIndexed;
    enumeration->nCount = 8;

    gcVoiceOver* voiceOver = MakeVoiceOver(300);
    // Only the tables are swapped. The string words from MakeVoiceOver stay, so the class of the
    // referenced object is what makes the lookup fail.
    voiceOver->m_firstTextTable = cHandle(enumeration);
    voiceOver->m_secondTextTable = cHandle(enumeration);
    gcEntity* speaker = MakeEntity();
    gcCinematicEvent* line = cinematic->GetEvent(0);
    line->m_voiceOver = cHandle(voiceOver);
    line->m_speaker = cHandle(speaker);
    // The reverse mismatch: a string table, with the handle of a string it really holds, where an
    // enumeration belongs.
    line->m_relationshipEnumeration = cHandle(m_table);
    line->m_nRelationshipEntry = Line(1).GetSubHandle().GetWord();
    gcCinematicEvent* own = cinematic->GetEvent(1);
    own->m_textTable = cHandle(enumeration);
    own->m_nTextString = 1;

    gcCinematicInstance* run = Start(cinematic);
    run->Update(1);
    // Unlike a proper enumeration that names no entity, which leaves the line without a speaker, a
    // reference of the wrong class is ignored and the speaker itself stays.
    EXPECT_EQ(run->GetSpeaker().Get(), speaker) << "a relationship of another class named a related entity";
    EXPECT_EQ(text->GetStringEntry(), TextRef());
    EXPECT_EQ(second->GetStringEntry(), TextRef());
    // Reaches 501, past the line's end at 301 and the second event at 400, whose own text
    // reference is of the wrong class too.
    run->Update(500);
    EXPECT_EQ(text->GetStringEntry(), TextRef());
    run->Stop(false);
}

TEST_F(CinematicVoiceOverTest, SubtitlesUseTheInterfaceOfTheViewportWhoseCameraFollowsTheInitiator)
{
    gcCinematic* cinematic = Make({0, 400});
    gcEntity* hero = MakeEntity();
    gcCamera& camera = gcViewport::s_viewports[1].m_gameCamera;
    // Viewports are global, so the followed entity and the view mode are saved here and put back
    // after the loop.
    const cHandleT<gcEntity> followed = camera.m_hEntity;
    camera.m_hEntity = cHandleT<gcEntity>(hero);
    const bool oneView = gcViewport::s_bFullscreen;
    struct Case
    {
        const char* what;
        bool fullScreen;
        bool split;
        gcEntity* initiator;
        gcUI* expected;
    };
    const Case cases[] = {
        {"an in-game cinematic started by the followed entity", false, true, hero, &camera.GetUI()},
        {"the same on a screen of one view", false, false, hero, &gcUI::s_fullscreenUI},
        {"a full-screen cinematic", true, true, hero, &gcUI::s_fullscreenUI},
        {"no initiator", false, true, nullptr, &gcUI::s_fullscreenUI},
        {"an initiator no camera follows", false, true, MakeEntity(), &gcUI::s_fullscreenUI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cinematic->SetFullScreen(c.fullScreen);
        // The flag means that the screen shows one view, so it is the opposite of a split screen.
        gcViewport::s_bFullscreen = !c.split;
        gcCinematicInstance* run = Start(cinematic, cHandle(c.initiator));
        ASSERT_NE(run, nullptr);
        // Read before any Update: the interface is already chosen when the run starts.
        EXPECT_EQ(run->GetSubtitleUI(), c.expected);
        run->Stop(false);
    }
    gcViewport::s_bFullscreen = oneView;
    camera.m_hEntity = followed;
}

// Follows the two subtitle controls through four events and counts changes, so that a needless
// extra write would show as well as a wrong text.
TEST_F(CinematicVoiceOverTest, SubtitleDialogsOpenOnceAndCloseWithTheRun)
{
    gcCinematic* cinematic = Make({0, 400, 800, 2000});
    tCountedText* text = MakeDialog(&cinematic->m_subtitleDialog, &cinematic->m_nSubtitleControl);
    tCountedText* second = MakeDialog(&cinematic->m_secondDialog, &cinematic->m_nSecondControl);
    // 0: a voice-over (both texts); 1: its own text; 2: no usable text; 3: a voice-over again.
    cinematic->GetEvent(0)->m_voiceOver = cHandle(MakeVoiceOver(300));
    SetText(cinematic->GetEvent(1), Line(1));
    // The table exists, but none of its strings has this handle, as theirs run from 0x400000 to
    // 0x400003.
    SetText(cinematic->GetEvent(2), TextRef(cHandleT<gcStringTable>(m_table), cSubHandleT<gcString>(0x990001)));
    cinematic->GetEvent(3)->m_voiceOver = cHandle(MakeVoiceOver(300));
    gcUI& ui = gcUI::s_fullscreenUI;

    gcCinematicInstance* run = Start(cinematic);
    EXPECT_EQ(run->GetSubtitleUI(), &ui);
    run->Update(1);
    EXPECT_EQ(run->GetTextControl(), text);
    EXPECT_EQ(run->GetSecondTextControl(), second);
    EXPECT_TRUE(ui.IsDialogOpen(text->GetDialog()));
    EXPECT_TRUE(ui.IsDialogOpen(second->GetDialog()));
    EXPECT_EQ(ui.GetNumOpenDialogs(), 2);
    EXPECT_EQ(text->GetStringEntry(), Line(2));
    EXPECT_EQ(second->GetStringEntry(), Line(3));

    // Reaches 302, just past the line's end at 1 + 300 = 301.
    run->Update(301);
    EXPECT_EQ(text->GetStringEntry(), TextRef()) << "cleared at the line's end";
    EXPECT_EQ(second->GetStringEntry(), TextRef());
    // Reaches 402, so the second event shows its own text, string 1, in the first control.
    run->Update(100);
    EXPECT_EQ(text->GetStringEntry(), Line(1));
    EXPECT_EQ(second->GetStringEntry(), TextRef()) << "a line without a voice-over leaves the second text";
    // Taken while string 1 is shown. The step to 802 may then add one change, the clearing, and
    // none for the unusable text of the third event.
    const int sets = text->GetNumSetText();
    run->Update(400);
    EXPECT_EQ(text->GetNumSetText(), sets + 1) << "only the end of the line before clears it";
    EXPECT_EQ(text->GetStringEntry(), TextRef());
    // Reaches 2002, where a voice-over fills both controls again in the dialogs that are already
    // open.
    run->Update(1200);
    EXPECT_EQ(text->GetStringEntry(), Line(2));
    EXPECT_EQ(second->GetStringEntry(), Line(3));
    EXPECT_EQ(ui.GetNumOpenDialogs(), 2) << "opened once for the run";

    run->Stop(false);
    EXPECT_EQ(ui.GetNumOpenDialogs(), 0);
    EXPECT_FALSE(text->GetDialog()->IsOpen());
}

// The first event has a text but no voice-over, so it opens the subtitle dialog alone. The later
// voice-over does not make up for the second one.
TEST_F(CinematicVoiceOverTest, ADialogOpenedWithoutAVoiceOverKeepsTheSecondControlNull)
{
    gcCinematic* cinematic = Make({0, 400, 1000});
    tCountedText* text = MakeDialog(&cinematic->m_subtitleDialog, &cinematic->m_nSubtitleControl);
    tCountedText* second = MakeDialog(&cinematic->m_secondDialog, &cinematic->m_nSecondControl);
    SetText(cinematic->GetEvent(0), Line(0));
    cinematic->GetEvent(1)->m_voiceOver = cHandle(MakeVoiceOver(300));
    gcCinematicInstance* run = Start(cinematic);
    run->Update(1);
    EXPECT_EQ(run->GetTextControl(), text);
    run->Update(400);
    EXPECT_EQ(text->GetStringEntry(), Line(2));
    EXPECT_EQ(run->GetSecondTextControl(), nullptr);
    // A count of zero shows that the control was never written, which an empty text alone would
    // not prove.
    EXPECT_EQ(second->GetNumSetText(), 0);
    EXPECT_FALSE(second->GetDialog()->IsOpen());
}

TEST_F(CinematicVoiceOverTest, WithoutItsOwnDialogARunUsesTheGameDefaultForItsKind)
{
    cHandle plainDialog;
    unsigned int plainControl = 0;
    tCountedText* plain = MakeDialog(&plainDialog, &plainControl);
    cHandle streamedDialog;
    unsigned int streamedControl = 0;
    tCountedText* streamed = MakeDialog(&streamedDialog, &streamedControl);
    // Each kind of cinematic has its own default, a dialog reference plus the control inside it.
    // Different dialogs let the loop tell which default was taken.
    m_game.SetReference(gcGame::kRefCinematicVODialog, plainDialog.Get());
    m_game.SetSubtitleControl(gcGame::kRefCinematicVODialog, plainControl);
    m_game.SetReference(gcGame::kRefStreamedVODialog, streamedDialog.Get());
    m_game.SetSubtitleControl(gcGame::kRefStreamedVODialog, streamedControl);

    for (bool isStreamed : {false, true}) {
        SCOPED_TRACE(isStreamed);
        gcCinematic* cinematic = Make({0, 1000}, isStreamed);
        // The cinematic names a dialog without the control: the default takes over.
        unsigned int control = 0;
        MakeDialog(&cinematic->m_subtitleDialog, &control);
        // The dialog holds a single control, so a word one higher than its handle matches nothing
        // in it and the lookup has to fail.
        cinematic->m_nSubtitleControl = control + 1;
        SetText(cinematic->GetEvent(0), Line(1));
        gcCinematicInstance* run = Start(cinematic);
        run->Update(1);
        tCountedText* expected = isStreamed ? streamed : plain;
        EXPECT_EQ(run->GetTextControl(), expected);
        EXPECT_EQ(expected->GetStringEntry(), Line(1));
        EXPECT_TRUE(expected->GetDialog()->IsOpen());
        run->Stop(false);
        EXPECT_FALSE(expected->GetDialog()->IsOpen());
    }
    TakeHeard();
}

// A dialog can be open in one interface at a time here, so the run must take it away from the
// other before showing it.
TEST_F(CinematicVoiceOverTest, ADialogOpenElsewhereMovesToTheSubtitleInterface)
{
    gcCinematic* cinematic = Make({0, 1000});
    tCountedText* text = MakeDialog(&cinematic->m_subtitleDialog, &cinematic->m_nSubtitleControl);
    SetText(cinematic->GetEvent(0), Line(1));
    gcUI other(nullptr, 0);
    ASSERT_NE(other.OpenDialog(text->GetDialog(), nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f), nullptr);
    gcCinematicInstance* run = Start(cinematic);
    run->Update(1);
    EXPECT_EQ(run->GetTextControl(), text);
    EXPECT_EQ(text->GetStringEntry(), Line(1));
    EXPECT_FALSE(other.IsDialogOpen(text->GetDialog())) << "closed where it was open first";
    // Checks the dialog's own link as well, since being closed in the other interface does not
    // show where it went.
    EXPECT_EQ(text->GetDialog()->m_pUI, &gcUI::s_fullscreenUI);
    run->Stop(false);
    EXPECT_FALSE(text->GetDialog()->IsOpen());
}

} // namespace

TEST_F(CinematicVoiceOverTest, ASpawnedSubtitleDialogClosedByAnotherIsNotWrittenOnceFreed)
{
    gcCinematic* cinematic = Make({0, 400, 1000});
    // A spawnable template whose text control sits in its tree, so that instances carry a twin of it.
    auto* subtitles = Keep(new (&m_pool) gcUIDialog(nullptr));
    // Opening a spawnable dialog shows an instance of it, and the template stays closed. The limit
    // of one leaves a single instance to track.
    subtitles->m_nFlags |= gcUIDialog::kFlagSpawnable;
    subtitles->m_nSpawnLimit = 1;
    ASSERT_TRUE(subtitles->GetRoot().SetDimensions(1, 1));
    // Not added to m_widgets, unlike controls from MakeDialog, because this one sits in the
    // dialog's own tree.
    auto* text = new (&m_pool) tCountedText(subtitles);
    subtitles->GetRoot().InsertInDrawOrder(0, text, nullptr);
    text->InsertIntoDialog(subtitles);
    cinematic->m_subtitleDialog = cHandle(subtitles);
    cinematic->m_nSubtitleControl = text->GetHandle().GetWord();
    for (int i = 0; i < 3; ++i) {
        SetText(cinematic->GetEvent(i), Line(i));
    }
    gcUI& ui = gcUI::s_fullscreenUI;

    gcCinematicInstance* run = Start(cinematic);
    run->Update(1);
    gcUITextControl* shown = run->GetTextControl();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetDialog(), subtitles) << "the run writes into a spawned instance";
    EXPECT_EQ(shown->GetStringEntry(), Line(0));

    // A script closes the subtitles; the manager frees the closed instance.
    ASSERT_TRUE(ui.CloseDialog(subtitles, nullptr, nullptr, false));
    // Frees the closed instance, and the control in shown with it, so that pointer must not be
    // used below this line. The run has to answer null instead of handing out the freed control.
    ui.FreeQueuedDialogs();
    EXPECT_EQ(run->GetTextControl(), nullptr);

    // The line's end, the next lines and the stop find no control to write into or close.
    run->Update(400);
    // The two steps reach 401 and 1001, so the events at 400 and 1000 both fire with a text to
    // show and no control to show it in.
    run->Update(600);
    EXPECT_EQ(ui.GetNumOpenDialogs(), 0) << "the run opens its subtitles once";
    run->Stop(false);
    EXPECT_EQ(ui.GetNumOpenDialogs(), 0);
    EXPECT_EQ(text->GetNumSetText(), 0) << "the template itself is never written";
}

namespace {

// Stops the run it names, as a script's cinematic cancel does.
class tStopRun : public gcAction
{
public:
    // Takes the address of the test's variable, so the run is looked up when the event fires. That
    // variable must outlive any firing of the event.
    tStopRun(cBase* owner, gcCinematicInstance** run) : gcAction(owner), m_ppRun(run) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        if (*m_ppRun != nullptr) {
            (*m_ppRun)->Stop(true);
        }
        return 1.0f;
    }
    gcCinematicInstance** m_ppRun;
};

} // namespace

// Deleting a cinematic stops its runs, which fires a script event, which stops the same run again
// from within. The inner stop must neither delete the run twice nor report a second end.
TEST_F(CinematicVoiceOverTest, ARunThatAScriptStopsWhileItsCinematicGoesAwayIsDeletedOnce)
{
    gcCinematic* cinematic = Make({0, 2000});
    cinematic->GetEvent(0)->m_voiceOver = cHandle(MakeVoiceOver(600));
    gcCinematicInstance* run = Start(cinematic);
    run->Update(1);
    ASSERT_TRUE(run->IsLinePlaying());
    TakeHeard();
    // The line's end, heard while the cinematic deletes its runs, stops the run from a script.
    gcEvent& ended = m_game.GetEvent(gcGame::kEventCinematicVOEnded);
    // Comes after the recorder added in SetUp, so the end is in the log before the nested stop
    // begins.
    ended.GetStatements().Append(new tStopRun(&ended, &run));

    delete cinematic;
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
    const std::vector<Heard> heard = TakeHeard();
    // A single entry shows that the nested stop did not fire the event again.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "VOEnded");
}

// A run read back from a capture owns its line: the audio restore's copy of the sound gives way to the run's own, so
// that stopping the run stops the voice and tells the scripts, and the next line does not overlap it.
TEST_F(CinematicVoiceOverTest, ARestoredRunOwnsItsLineAndStoppingItStopsTheVoice)
{
    gcCinematic* cinematic = Make({0, 5000});
    gcVoiceOver* line = MakeVoiceOver(600);
    cinematic->GetEvent(0)->m_voiceOver = cHandle(line);
    gcCinematicInstance* run = Start(cinematic);
    run->Update(100);
    ASSERT_TRUE(run->IsLinePlaying());
    // Lists channels that are playing and refer to this voice-over, so two copies of the voice
    // would show as two entries.
    const auto channelsOfLine = [line] {
        std::vector<int> channels;
        for (int channel = 0; channel < eAudio::s_nChannels; ++channel) {
            if (eAudio::IsPlayingSound(channel) && eAudio::s_channels[channel].m_soundData.Get() == line) {
                channels.push_back(channel);
            }
        }
        return channels;
    };
    ASSERT_EQ(channelsOfLine().size(), 1u);

    // The capture, as the game writes it: the sounds, then the runs.
    unsigned char buffer[1024] = {};
    cOutStream out(buffer, sizeof(buffer));
    // Writing and reading must use the same order, sounds before runs, because both share one
    // stream without any seeking.
    eAudio::Write(out);
    gcReplicationVisitor writer(&out);
    gcCinematicInstance::MemCardReplicate(writer);
    // Fatal, since a cut-off capture would make the restore below read incomplete data.
    ASSERT_FALSE(out.HasOverflowed());

    // Its restore, events disabled: the sounds come back first, then the runs (the one playing gives way).
    gcGameSettings& settings = *gcGameSettings::Get();
    settings.m_nStateFlags |= gcGameSettings::kRestoring;
    // The switch is a counter, lowered here and raised by the same amount after the restore, so it
    // returns to its former value.
    --gcEvent::s_nEnableEvents;
    // Limited to the bytes actually written, not to the size of the buffer.
    cInStream in(buffer, out.GetByteSize());
    eAudio::Read(in);
    gcReplicationVisitor reader(&in);
    gcCinematicInstance::MemCardReplicate(reader);
    ++gcEvent::s_nEnableEvents;
    settings.m_nStateFlags &= ~gcGameSettings::kRestoring;
    // Throws away the start recorded by the first run, so the final check sees nothing but the
    // restored run.
    TakeHeard();

    // The restore replaces the run that was playing, so the test goes on with the head of the
    // active list and no longer uses the old pointer.
    gcCinematicInstance* restored = gcCinematicInstance::s_pFirstActive;
    ASSERT_NE(restored, nullptr);
    // The active list is circular: a run that is its own successor is the only one in it.
    ASSERT_EQ(restored->GetNextActive(), restored);
    EXPECT_TRUE(restored->IsLinePlaying());
    // Comparing the whole list checks two things at once, that one voice sounds and that it is on
    // the channel the run will stop.
    EXPECT_EQ(channelsOfLine(), std::vector<int>{restored->GetLineChannel()}) << "one voice, the run's";

    restored->Stop(false);
    EXPECT_TRUE(channelsOfLine().empty()) << "the voice stops with its run";
    EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{"VOEnded", {nullptr, nullptr, nullptr}, 0.0f}}));
}

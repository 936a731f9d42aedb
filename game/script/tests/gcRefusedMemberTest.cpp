// A statement or value whose nested member (a selector, a value slot, an owned object, an event, a statement
// of one of its lists) has its own record refused keeps that member as its read left it, reads the fields
// after it and still reads as a whole; the record after it is read in step.

#include "game/script/console/gcDoConsoleOp.h"
#include "game/script/console/gcValConsoleInfo.h"
#include "game/script/console/gcValWiiSnapshot.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/flow/gcDoTimerActivate.h"
#include "game/script/loading/gcDoObjectLoad.h"
#include "game/script/media/gcDoPlay2dSound.h"
#include "game/script/media/gcDoPlayCinematic.h"
#include "game/script/media/gcDoPlayMovie.h"
#include "game/script/players/gcInputActions.h"
#include "game/script/players/gcPlayerActions.h"
#include "game/script/saves/gcValSaveGame.h"
#include "game/script/statements/gcDoEvaluation.h"
#include "game/script/statements/gcDoSetValue.h"
#include "game/script/statements/gcDoWhile.h"
#include "game/script/tables/gcDoTableQuery.h"
#include "game/script/tables/gcValTableEntry.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/text/gcDoSetStringValue.h"
#include "game/script/values/gcValControllerState.h"
#include "game/script/values/gcValObjectTests.h"
#include "game/script/values/gcValStringCompare.h"
#include "game/script/world/gcDoUIShowDialog.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/FlowWriter.h"
#include "tools/testsupport/LoadingWriter.h"
#include "tools/testsupport/MediaConsoleWriter.h"
#include "tools/testsupport/PlayerScriptWriter.h"
#include "tools/testsupport/SaveGameWriter.h"
#include "tools/testsupport/ShowDialogWriter.h"
#include "tools/testsupport/TableWriter.h"
#include "tools/testsupport/TextWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace sw = snowtools;
using sw::ChunkFileWriter;
using sw::ScriptBase;
using sw::ScriptObject;

// Well above the versions the cases give their own records, of which 9 for the 2-D sound is the
// highest. The refusal has to come from the version alone, so a reader that starts to take version
// 99 would make these cases pass without testing anything.
constexpr uint32_t kUnknownVersion = 99;
constexpr int32_t kValueTypeId = 114;       // a number value
constexpr int32_t kSelectorTypeId = 301;    // an entity selector
constexpr int32_t kEventTypeId = 105;

// An object of typeId whose own block has a version its reader does not take.
ScriptObject Refused(int32_t typeId)
{
    // The lambda captures typeId by value because it runs later, when the holder's record is
    // written, long after this call has returned.
    return [typeId](ChunkFileWriter& w) {
        // The id is one that a reader exists for, so the object is recognised and then turned down
        // by its version. The block is empty yet properly closed, which gives the reader an end to
        // move on to.
        w.BeginObject(typeId, kUnknownVersion);
        w.EndBlock();
    };
}
ScriptObject RefusedOf(const cType* type)
{
    // Takes the id from the type at run time, for classes such as tRecord, tText and tVar that
    // have no constant above.
    return Refused(static_cast<int32_t>(type->GetTypeId()));
}
// An embedded selector's or event's record of a version its reader does not take.
void RefusedBlock(ChunkFileWriter& w)
{
    // Carries no type id, unlike Refused: an embedded member's class is fixed by its holder, so
    // its record starts directly with a versioned block. Using Refused for such a member would put
    // an id where the reader expects the block.
    w.BeginBlock(kUnknownVersion);
    w.EndBlock();
}
// The test text value: its own block around the text-value block.
void Text(ChunkFileWriter& w)
{
    // The two blocks nest, so the first EndBlock closes the inner text-value block and the second
    // closes the object. Both versions are 1, and this text is meant to be accepted wherever a
    // case uses it next to a refused member.
    w.BeginObject(static_cast<int32_t>(tText::Type()->GetTypeId()), 1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
}

int CountStatements(const gcExpressionList& list)
{
    // Walks the chain from the head to the null next pointer, so an empty list gives 0. The checks
    // compare with 1 to show that a list after the refused member was read with its single
    // statement.
    int n = 0;
    for (const gcAction* s = list.GetHead(); s != nullptr; s = static_cast<const gcAction*>(s->GetNext())) {
        ++n;
    }
    return n;
}

template <class T> T* As(cBase* object)
{
    // Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which a
    // function with a result cannot do. A wrong class is therefore reported here and the null
    // pointer is handed on.
    T* typed = dcast<T*>(object);
    EXPECT_NE(typed, nullptr) << "the record made an object of another class";
    return typed;
}

// One row of the table below: a holder written with one refused member, and a check on the fields
// that follow that member. The name goes into the failure trace, so it should say which holder and
// which member are concerned.
struct Case
{
    const char* name;
    ScriptObject record;
    // What the fields after the refused member hold; the object is of the record's class.
    std::function<void(cBase*)> check;
};

} // namespace

class gcRefusedMemberTest : public ExpressionTest
{
};

// Each holder is built with exactly one refused member, followed by fields with known contents.
// The loop at the end reads every holder together with a plain record behind it. A reader that
// loses its place in the refused member then fails either on the later fields or on that following
// record.
TEST_F(gcRefusedMemberTest, ARefusedMemberLeavesTheRestOfItsHoldersRecordRead)
{
    sw::TableQueryData query;
    // The only statement of the row filter is refused, while the compare list holds one that is
    // accepted. The check counts the compare list, because that is where a wrong position after
    // the filter would show.
    query.rowFilter = {RefusedOf(tRecord::Type())};
    query.compare = {xWrite::Record(5)};

    sw::PlayCinematicData cinematic;
    // The initiator is refused; the parameter list and the configuration entry come after it and
    // must both be filled.
    cinematic.initiator = Refused(kSelectorTypeId);
    cinematic.params = {sw::NumberObject(4.0f)};
    cinematic.configEntry = sw::NumberObject(1.0f);

    sw::PlayMovieData movie;
    movie.initiator = Refused(kSelectorTypeId);
    movie.param = sw::NumberObject(2.0f);
    movie.text = Text;

    sw::ConsoleOpData console;
    // The third argument is refused and the fourth is a plain number, so the check looks at m_pD
    // alone.
    console.c = Refused(kValueTypeId);
    console.d = sw::NumberObject(3.0f);

    sw::ObjectLoadData load;
    // This selector is embedded in the statement's data, so it is refused through its version
    // field and not by swapping in another object.
    load.entity.version = kUnknownVersion;
    load.row = sw::NumberObject(1.0f);

    sw::InputOpData input;
    input.entity.version = kUnknownVersion;
    // The button and the mode get different nonzero values, 7 and 2, so fields that are left at
    // zero or read in each other's place do not pass.
    input.button = 7;
    input.motionPlusMode = 2;

    // The next three selectors are ordinary ones whose version alone is changed. They go into the
    // mouse, player entity and timer records, which take a selector as a separate argument.
    sw::ObjectSelectorData sprite;
    sprite.version = kUnknownVersion;
    sw::EntitySelectorData entity = sw::EntitySelector(1);
    entity.version = kUnknownVersion;
    sw::ObjectSelectorData timer = sw::TimerSelector(1);
    timer.version = kUnknownVersion;

    sw::ShowDialogData dialog;
    // The shown event is refused, the hidden event keeps what the data holds by default, and the
    // slot is 5. The check expects one statement in the hidden event and 5 in nResultSlot, both of
    // which lie behind the refused event.
    dialog.shownSlot = Refused(kEventTypeId);
    dialog.slot = 5;

    const std::vector<Case> cases = {
        {"table query: a refused statement in the row filter", sw::TableQueryObject(query),
         [](cBase* o) { EXPECT_EQ(CountStatements(As<gcDoTableQuery>(o)->m_compare.GetStatements()), 1); }},
        {"2-D sound: a refused sound selector",
         sw::ScriptRecord(sw::kPlay2dSoundTypeId, 9, ScriptBase::kAction,
                          [](ChunkFileWriter& w) {
                              // The payload is written by hand so that a bare refused block can
                              // take the selector's place. After it come a value of 0.5, the group
                              // 3 and a pitch of 2.0. The check finds the group as 3 only if
                              // reading resumed exactly at the end of the refused block.
                              w.S32(1);
                              RefusedBlock(w);
                              sw::WriteDesiredValue(w, sw::NumberObject(0.5f));
                              w.S32(3);
                              sw::WriteDesiredValue(w, sw::NumberObject(2.0f));
                          }),
         [](cBase* o) {
             auto* s = As<gcDoPlay2dSound>(o);
             EXPECT_EQ(s->m_nGroup, 3);
             EXPECT_NE(s->m_pitch.Get(), nullptr);
         }},
        {"cinematic: a refused initiator", sw::PlayCinematicObject(cinematic),
         [](cBase* o) {
             auto* s = As<gcDoPlayCinematic>(o);
             // ASSERT protects the element access below it: with an empty list it leaves this
             // lambda before index 0 is touched.
             ASSERT_EQ(s->m_params.GetSize(), 1);
             EXPECT_NE(s->m_params[0], nullptr);
             EXPECT_NE(s->m_configEntry.Get(), nullptr);
         }},
        {"movie: a refused initiator", sw::PlayMovieObject(movie),
         [](cBase* o) {
             auto* s = As<gcDoPlayMovie>(o);
             EXPECT_NE(s->m_param.Get(), nullptr);
             EXPECT_NE(static_cast<gcStringValue*>(s->m_pText), nullptr);
         }},
        {"set text: a refused target", sw::SetStringValueObject(RefusedOf(tText::Type()), Text),
         [](cBase* o) { EXPECT_NE(static_cast<gcStringValue*>(As<gcDoSetStringValue>(o)->m_pSource), nullptr); }},
        {"console operation: a refused third argument", sw::ConsoleOpObject(console),
         [](cBase* o) { EXPECT_NE(static_cast<gcValue*>(As<gcDoConsoleOp>(o)->m_pD), nullptr); }},
        {"console information: a refused last argument",
         sw::ConsoleInfoObject(1, sw::NumberObject(1.0f), 2, 0, Refused(kValueTypeId)),
         [](cBase* o) { EXPECT_NE(As<gcValConsoleInfo>(o)->m_a.Get(), nullptr); }},
        {"snapshot: a refused text", sw::WiiSnapshotObject(1, sw::NumberObject(1.0f), RefusedOf(tText::Type())),
         [](cBase* o) { EXPECT_NE(As<gcValWiiSnapshot>(o)->m_a.Get(), nullptr); }},
        {"save game value: a refused text",
         sw::ValSaveGameObject(1, sw::NumberObject(1.0f), sw::NumberObject(2.0f), RefusedOf(tText::Type())),
         [](cBase* o) { EXPECT_NE(As<gcValSaveGame>(o)->m_B.Get(), nullptr); }},
        {"object load: a refused entity selector", sw::ObjectLoadObject(load),
         [](cBase* o) { EXPECT_NE(As<gcDoObjectLoad>(o)->m_row.Get(), nullptr); }},
        {"input operation: a refused entity selector", sw::DoInputOpObject(input),
         [](cBase* o) {
             auto* s = As<gcDoInputOp>(o);
             EXPECT_EQ(static_cast<int>(s->m_nButton), 7);
             EXPECT_EQ(static_cast<int>(s->m_nMotionPlusMode), 2);
         }},
        {"mouse operation: a refused sprite selector", sw::DoMouseOpObject(3, 0xFF00FF00u, sprite),
         [](cBase* o) { EXPECT_EQ(As<gcDoMouseOp>(o)->m_nOp, 3); }},
        {"player entity: a refused entity selector", sw::DoPlayerSetEntityObject(sw::NumberObject(1.0f), entity),
         [](cBase* o) { EXPECT_NE(As<gcDoPlayerSetEntity>(o)->m_player.Get(), nullptr); }},
        {"timer: a refused timer selector", sw::TimerActivateObject(timer, 1, 1),
         [](cBase* o) {
             auto* s = As<gcDoTimerActivate>(o);
             EXPECT_TRUE(s->m_bStart);
             EXPECT_TRUE(s->m_bReset);
         }},
        {"show dialog: a refused shown event", sw::ShowDialogObject(dialog),
         [](cBase* o) {
             auto* s = As<gcDoUIShowDialog>(o);
             // ASSERT comes first because the next line goes through the event pointer to reach
             // its statement list.
             ASSERT_NE(static_cast<gcEvent*>(s->m_pHiddenEvent), nullptr);
             EXPECT_EQ(CountStatements(s->m_pHiddenEvent->GetStatements()), 1);
             EXPECT_EQ(s->nResultSlot, 5u);
         }},
        {"controller state: a refused entity selector",
         sw::ScriptRecord(137, 3, ScriptBase::kValue,
                          [](ChunkFileWriter& w) {
                              // Three integers lead up to the refused entity selector, and one
                              // number follows it. Only that number, the controller index, is
                              // checked, as it is the one field whose position depends on the
                              // refused block.
                              w.S32(1);
                              w.S32(0);
                              w.S32(14);
                              RefusedBlock(w);
                              sw::WriteDesiredValue(w, sw::NumberObject(2.0f));
                          }),
         [](cBase* o) { EXPECT_NE(As<gcValControllerState>(o)->m_controllerIndex.Get(), nullptr); }},
        {"object compare: a refused first selector",
         sw::ValObjectCompareObject(Refused(kSelectorTypeId), sw::EntitySelectorObject(1)),
         [](cBase* o) { EXPECT_NE(static_cast<gcDesiredObject*>(As<gcValObjectCompare>(o)->m_pSecond), nullptr); }},
        {"text compare: a refused first text", sw::ValStringCompareObject(RefusedOf(tText::Type()), Text, false),
         [](cBase* o) {
             auto* v = As<gcValStringCompare>(o);
             EXPECT_NE(static_cast<gcStringValue*>(v->m_pSecond), nullptr);
             EXPECT_FALSE(v->m_bIgnoreCase);
         }},
        {"table cell: a refused table selector",
         sw::ScriptRecord(sw::kTableEntryValueTypeId, 2, ScriptBase::kLValue,
                          [](ChunkFileWriter& w) {
                              // The table selector is the first field, so the row and the column,
                              // 1.0 and 2.0, both depend on the reader getting past it.
                              RefusedBlock(w);
                              sw::WriteDesiredValue(w, sw::NumberObject(1.0f));
                              sw::WriteDesiredValue(w, sw::NumberObject(2.0f));
                          }),
         [](cBase* o) {
             auto* v = As<gcValTableEntry>(o);
             EXPECT_NE(v->m_row.Get(), nullptr);
             EXPECT_NE(v->m_column.Get(), nullptr);
         }},
        {"operator: a refused operand", sw::BinaryObject(8, Refused(kValueTypeId), sw::NumberObject(2.0f)),
         [](cBase* o) { EXPECT_NE(As<gcValBinaryOp>(o)->GetOperand(1), nullptr); }},
        {"condition: a refused condition", sw::IfObject(Refused(kValueTypeId), {}, {xWrite::Record(2)}),
         [](cBase* o) { EXPECT_EQ(CountStatements(As<gcDoEvaluation>(o)->GetElseStatements()), 1); }},
        {"assignment: a refused target", sw::SetValueObject(0, RefusedOf(tVar::Type()), sw::NumberObject(4.0f)),
         [](cBase* o) { EXPECT_NE(As<gcDoSetValue>(o)->GetValue(), nullptr); }},
        {"loop: a refused condition", sw::WhileObject(Refused(kValueTypeId), {xWrite::Record(3)}),
         [](cBase* o) { EXPECT_EQ(CountStatements(As<gcDoWhile>(o)->GetStatements()), 1); }},
        {"message handler: a refused event",
         [](ChunkFileWriter& w) {
             // The handler's header is written field by field, with empty references and zeros, so
             // that the refused event is the last thing in its block.
             w.BeginObject(sw::kMessageHandlerTypeId, 2);
             sw::WriteRef(w, {});
             w.U32(0);
             w.S32(0);
             sw::WriteRef(w, {});
             // Refused returns a writer, which is called at once here to put the refused event
             // inside the handler's open block.
             Refused(kEventTypeId)(w);
             w.EndBlock();
         },
         // The refused event stays in its slot, as its read left it.
         [](cBase* o) { EXPECT_NE(static_cast<gcEvent*>(As<gcMessageHandler>(o)->pEvent), nullptr); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records go through one read, so the second starts wherever the first leaves off.
        // Reading the holder alone would not show whether its end was found.
        const std::vector<Result> results = ReadAll({c.record, xWrite::Record(77)});
        // The holder counts as read even though one of its members was refused; a refusal does not
        // spread upwards.
        EXPECT_TRUE(results[0].ok);
        ASSERT_NE(results[0].object, nullptr);
        c.check(results[0].object);
        // The record after it is read from its own place.
        EXPECT_TRUE(results[1].ok);
        auto* next = dcast<tRecord*>(results[1].object);
        ASSERT_NE(next, nullptr);
        // The tag 77 differs from 5, 2 and 3, the tags written into the nested statements above. A
        // nested statement mistaken for the following record would therefore show up here.
        EXPECT_EQ(next->m_tag, 77u);
    }
}

/*
 * Builds script objects for the network, statistics, headset and lobby statements and values. Each
 * function wraps a lambda in ScriptRecord, which also takes the type id, the version and the base
 * kind: action, value or L-value. The lambda writes the plain integers first and then the
 * operands, some through WriteDesiredValue and some in place through WriteScriptObject. That
 * choice is part of the layout, so swapping the two calls changes the record even for the same
 * operand.
 */
#include "tools/testsupport/NetworkScriptWriter.h"

namespace snowtools {

// The version reaches only the record's head; the body has the same five fields for any version.
// The first two operands are desired values, the last two are written in place.
ScriptObject StatsTrackingOpObject(int32_t command, ScriptObject a, ScriptObject b, ScriptObject c, ScriptObject d,
                                   uint32_t version)
{
    return ScriptRecord(kDoStatsTrackingOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(command);
        WriteDesiredValue(w, a);
        WriteDesiredValue(w, b);
        WriteScriptObject(w, c);
        WriteScriptObject(w, d);
    });
}

ScriptObject StatsTrackingValueObject(int32_t code, ScriptObject index, ScriptObject path, uint32_t version)
{
    return ScriptRecord(kValStatsTrackingTypeId, version, ScriptBase::kLValue, [=](ChunkFileWriter& w) {
        w.S32(code);
        WriteDesiredValue(w, index);
        WriteScriptObject(w, path);
    });
}

ScriptObject HeadsetValueObject(int32_t query, uint32_t version)
{
    return ScriptRecord(kValHeadsetTypeId, version, ScriptBase::kLValue, [=](ChunkFileWriter& w) { w.S32(query); });
}

ScriptObject NetworkOpObject(int32_t operation, ScriptObject value, ScriptObject text, uint32_t version)
{
    return ScriptRecord(kDoNetworkOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(operation);
        WriteDesiredValue(w, value);
        // Below version 3 the text is dropped without notice, even when the caller passes one.
        if (version >= 3) {
            WriteScriptObject(w, text);
        }
    });
}

ScriptObject NetworkStateObject(int32_t code, ScriptObject value, uint32_t version)
{
    return ScriptRecord(kValNetworkStateTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(code);
        WriteDesiredValue(w, value);
    });
}

// One builder for several lobby value classes, told apart by type id. The integers are written in
// order with no count, so the caller must pass exactly as many as the class stores. A value given
// for a class that holds none is ignored. For example, type 390 becomes a version 2 value with its
// integers and then the operand, while type 484 becomes a version 1 L-value with integers only.
ScriptObject LobbyValueObject(int32_t typeId, const std::vector<int32_t>& ints, ScriptObject value, uint32_t version)
{
    constexpr int32_t kGameInfo = 390;
    constexpr int32_t kOptions = 484;
    // The classes holding a value: game, mail, user and friend information.
    const bool holdsValue = typeId == kGameInfo || typeId == 500 || typeId == 458 || typeId == 453;
    // 0 stands for the class's default version, so a record of version 0 cannot be made here.
    if (version == 0) {
        version = typeId == kGameInfo ? 2 : 1;
    }
    const ScriptBase base = typeId == kOptions ? ScriptBase::kLValue : ScriptBase::kValue;
    return ScriptRecord(typeId, version, base, [=](ChunkFileWriter& w) {
        for (int32_t i : ints) {
            w.S32(i);
        }
        if (holdsValue) {
            WriteDesiredValue(w, value);
        }
    });
}

ScriptObject LobbyConfigureGameObject(int32_t code, ScriptObject value, uint32_t version)
{
    return ScriptRecord(kDoLobbyConfigureGameTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(code);
        WriteDesiredValue(w, value);
    });
}

ScriptObject LobbyFriendOpObject(int32_t operation, ScriptObject index, bool flag, uint32_t version)
{
    return ScriptRecord(kDoLobbyFriendOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(operation);
        WriteDesiredValue(w, index);
        w.Bool(flag);
    });
}

ScriptObject LobbyMailOpObject(int32_t operation, int32_t parameter, ScriptObject index, uint32_t version)
{
    return ScriptRecord(kDoLobbyMailOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(operation);
        w.S32(parameter);
        WriteDesiredValue(w, index);
    });
}

// Like the mail operation, with a flag at the end. The flag is written for any operation, whether
// or not it has a use for it.
ScriptObject LobbyUserOpObject(int32_t operation, int32_t parameter, ScriptObject index, bool flag, uint32_t version)
{
    return ScriptRecord(kDoLobbyUserOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(operation);
        w.S32(parameter);
        WriteDesiredValue(w, index);
        w.Bool(flag);
    });
}

ScriptObject LobbyOpObject(int32_t operation, ScriptObject a, ScriptObject b, ScriptObject c, uint32_t version)
{
    return ScriptRecord(kDoLobbyOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(operation);
        WriteDesiredValue(w, a);
        WriteDesiredValue(w, b);
        WriteScriptObject(w, c);
    });
}

ScriptObject LobbyScoreboardOpObject(int32_t operation, int32_t keyMode, const ScoreboardOpArgs& args, uint32_t version)
{
    // Capturing by value copies the whole args struct although the parameter is a reference, so a
    // temporary passed by the caller may go away before the lambda runs.
    return ScriptRecord(kDoLobbyScoreboardOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(operation);
        w.S32(keyMode);
        WriteDesiredValue(w, args.a);
        WriteDesiredValue(w, args.b);
        WriteScriptObject(w, args.c);
        WriteScriptObject(w, args.d);
        // The two version 2 operands come after the in-place ones, so a version 1 body is the same
        // as the start of a version 2 body.
        if (version >= 2) {
            WriteDesiredValue(w, args.e);
            WriteDesiredValue(w, args.f);
        }
    });
}

// The numeric keys and the text keys are both written whatever keyMode says, which keeps the
// layout fixed. The four desired values come first and the two texts last, so a key and its text
// do not sit side by side.
ScriptObject LobbyScoreboardInfoObject(int32_t query, int32_t keyMode, const ScoreboardKeys& keys, uint32_t version)
{
    return ScriptRecord(kValLobbyScoreboardInfoTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(query);
        w.S32(keyMode);
        WriteDesiredValue(w, keys.boardKey);
        WriteDesiredValue(w, keys.rowIndex);
        WriteDesiredValue(w, keys.argument);
        WriteDesiredValue(w, keys.columnKey);
        WriteScriptObject(w, keys.boardKeyText);
        WriteScriptObject(w, keys.columnKeyText);
    });
}

// A shorter form of the scoreboard query: it has a row and a column key but no board key and no
// extra argument. As there, the text form of the column key is written even when keyMode does not
// call for it.
ScriptObject LobbyScoreboardRowInfoObject(int32_t query, int32_t keyMode, ScriptObject rowIndex, ScriptObject columnKey,
                                          ScriptObject columnKeyText, uint32_t version)
{
    return ScriptRecord(kValLobbyScoreboardRowInfoTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(query);
        w.S32(keyMode);
        WriteDesiredValue(w, rowIndex);
        WriteDesiredValue(w, columnKey);
        WriteScriptObject(w, columnKeyText);
    });
}

} // namespace snowtools

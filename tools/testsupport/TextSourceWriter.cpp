/*
 * Makes script objects for text sources, all framed by TextValueRecord: type id and version, an
 * empty base part, then the fields. The named makers supply the type id, the choice of frame and a
 * lambda that writes their fields in stored order. Calling a maker writes nothing; the bytes
 * appear when the returned object is called with a writer.
 */
#include "tools/testsupport/TextSourceWriter.h"

namespace snowtools {

ScriptObject TextValueRecord(int32_t typeId, uint32_t version, bool assignable, ScriptObject fields,
                             uint32_t baseVersion)
{
    // Capturing by value keeps the parameters, including the fields callback, alive after this
    // function returns.
    return [=](ChunkFileWriter& w) {
        w.BeginObject(typeId, version);
        // An assignable value has its base block nested one level deeper, and both levels carry
        // baseVersion. Passing the wrong flag therefore shifts everything after it.
        if (assignable) {
            w.BeginBlock(baseVersion);
        }
        w.BeginBlock(baseVersion);
        w.EndBlock();
        if (assignable) {
            w.EndBlock();
        }
        // Empty fields are allowed and leave just the frame, as in EventStringObject.
        if (fields) {
            fields(w);
        }
        w.EndBlock();
    };
}

ScriptObject UserStringsObject(ScriptObject user, int32_t kind, uint32_t version)
{
    return TextValueRecord(kUserStringsTypeId, version, false, [=](ChunkFileWriter& w) {
        WriteDesiredValue(w, user);
        w.S32(kind);
    });
}

ScriptObject GameStringsObject(int32_t kind, uint32_t version)
{
    return TextValueRecord(kGameStringsTypeId, version, false, [=](ChunkFileWriter& w) { w.S32(kind); });
}

ScriptObject EventStringObject(uint32_t version)
{
    return TextValueRecord(kEventStringTypeId, version, false, {});
}

ScriptObject LanguageStringsObject(ScriptObject language, uint32_t version)
{
    return TextValueRecord(kLanguageStringsTypeId, version, false,
                           [=](ChunkFileWriter& w) { WriteDesiredValue(w, language); });
}

ScriptObject PlayerStringsObject(ScriptObject player, int32_t kind, uint32_t version)
{
    return TextValueRecord(kPlayerStringsTypeId, version, true, [=](ChunkFileWriter& w) {
        WriteDesiredValue(w, player);
        w.S32(kind);
    });
}

ScriptObject NetworkConfigStringsObject(int32_t code, ScriptObject index, uint32_t version)
{
    return TextValueRecord(kNetworkConfigStringsTypeId, version, false, [=](ChunkFileWriter& w) {
        w.S32(code);
        WriteDesiredValue(w, index);
    });
}

ScriptObject StatsTrackingStringsObject(int32_t mode, ScriptObject index, ScriptObject path, uint32_t version)
{
    return TextValueRecord(kStatsTrackingStringsTypeId, version, true, [=](ChunkFileWriter& w) {
        w.S32(mode);
        WriteDesiredValue(w, index);
        // The path is written as a plain script object, unlike the index before it, which goes
        // through WriteDesiredValue.
        WriteScriptObject(w, path);
    });
}

ScriptObject LobbyIndexStringsObject(int32_t typeId, ScriptObject index, int32_t code, uint32_t version)
{
    return TextValueRecord(typeId, version, false, [=](ChunkFileWriter& w) {
        WriteDesiredValue(w, index);
        w.S32(code);
    });
}

ScriptObject LobbyModeStringsObject(int32_t typeId, int32_t mode, ScriptObject index, int32_t code, uint32_t version)
{
    // The type id decides both the default version and the frame: only the game kind is
    // assignable.
    const bool game = typeId == kLobbyGameStringsTypeId;
    // Zero asks for the default, 3 for the game kind and 2 for the others, so a record of version
    // 0 cannot be made here.
    if (version == 0) {
        version = game ? 3 : 2;
    }
    return TextValueRecord(typeId, version, game, [=](ChunkFileWriter& w) {
        w.S32(mode);
        WriteDesiredValue(w, index);
        w.S32(code);
    });
}

ScriptObject LobbyConfigStringsObject(int32_t code, uint32_t version)
{
    return TextValueRecord(kLobbyConfigStringsTypeId, version, true, [=](ChunkFileWriter& w) { w.S32(code); });
}

ScriptObject LobbyScoreboardStringsObject(ScriptObject scoreboard, ScriptObject row, int32_t code, ScriptObject idText,
                                          int32_t idFromText, uint32_t version)
{
    return TextValueRecord(kLobbyScoreboardStringsTypeId, version, false, [=](ChunkFileWriter& w) {
        WriteDesiredValue(w, scoreboard);
        WriteDesiredValue(w, row);
        w.S32(code);
        // The text object sits between the two integers, and its flag follows it.
        WriteScriptObject(w, idText);
        w.S32(idFromText);
    });
}

ScriptObject LobbyScoreboardRowStringsObject(int32_t code, ScriptObject row, uint32_t version)
{
    return TextValueRecord(kLobbyScoreboardRowStringsTypeId, version, false, [=](ChunkFileWriter& w) {
        // Here the code precedes the row, the reverse of LobbyIndexStringsObject, where the index
        // comes first.
        w.S32(code);
        WriteDesiredValue(w, row);
    });
}

} // namespace snowtools

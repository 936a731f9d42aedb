// Seeds of EntityControlFuzz: records of the message, controller, animation and attack statements in each
// delivery, mode and accepted version, under each network game, plus records the frame refuses. Each is a mode
// byte (bits 0 to 2 the class, bits 3 and 4 the network game, bit 5 the fighter owned by client 2, bit 6 the
// fighter simulated everywhere, bit 7 the fighter as initiator), then the record from its own block on. The
// records name the harness's map: the fighter 0xAC7102:1, the prop :2, the enumerations of messages
// 0xAC7200:1, animations :2, attacks :3 and categories :4 (indexed: entry i is sub-handle 0x10000 + i).

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/EntityControlWriter.h"

#include <string>
#include <vector>

namespace {

using namespace snowtools;

enum Class : uint8_t
{
    kSend = 0,
    kSendPartial = 1,
    kSwitch = 2,
    kPrimary = 3,
    kPlay = 4,
    kPlayPartial = 5,
    kAttack = 6,
    kAttackPartial = 7,
};
constexpr uint8_t kHost = 1 << 3;
constexpr uint8_t kHostShared = 2 << 3;
constexpr uint8_t kClient = 3 << 3;
constexpr uint8_t kRemote = 0x20;
constexpr uint8_t kSimulated = 0x40;
constexpr uint8_t kFighterFirst = 0x80;

constexpr int32_t kEnumerationTypeId = 171;
enum Enumeration : uint32_t
{
    kMessages = 1,
    kAnimations = 2,
    kAttacks = 3,
    kCategories = 4,
};

EntityEntryData Entry(uint32_t enumeration, int index)
{
    EntityEntryData d;
    d.enumeration.type = static_cast<int16_t>(kEnumerationTypeId);
    d.enumeration.high = 0xAC7200;
    d.enumeration.low = enumeration;
    d.sub = index < 0 ? 0 : 0x10000u | static_cast<uint32_t>(index);
    return d;
}
// The fighter by its handle.
EntitySelectorData Fighter()
{
    EntitySelectorData d = EntitySelector(9);
    d.entity.type = static_cast<int16_t>(kEntityTypeId);
    d.entity.high = 0xAC7102;
    d.entity.low = 1;
    return d;
}

bool WriteEntityControlSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "EntityControlFuzz";
    bool ok = true;
    const auto seed = [&](const std::string& name, uint8_t mode, auto write) {
        ChunkFileWriter w;
        w.Header();
        write(w);
        ok = snowseeds::WriteSeed(folder, name + ".bin", snowseeds::RecordSeed(mode, w.Data())) && ok;
    };

    // Messages: each delivery on each network game; both record versions; the arguments and description.
    const struct
    {
        const char* name;
        uint8_t net;
    } nets[] = {{"offline", 0},
                {"host_remote", kHost | kRemote},
                {"host_local", kHost},
                {"host_shared", kHostShared},
                {"host_simulated", kHost | kSimulated},
                {"client", kClient}};
    for (const auto& net : nets) {
        for (int delivery : {0, 1, 2}) {
            EntityMessageData d;
            d.entity = Fighter();
            d.message = Entry(kMessages, delivery);
            d.arguments = {Arg(1.5f), {}, Arg(-3.0f)};
            d.delivery = delivery;
            seed(std::string("send_") + net.name + "_" + std::to_string(delivery), kSend | net.net,
                 [&](ChunkFileWriter& w) { WriteEntitySendMessage(w, d); });
        }
    }
    {
        EntityMessageData d;
        d.frame.version = 6;
        d.entity = EntitySelector(1);
        d.message = Entry(kMessages, 3);
        d.delivery = 1;
        d.stateMachine = 2;
        seed("send_v6_forward", kSend | kHost | kRemote | kFighterFirst,
             [&](ChunkFileWriter& w) { WriteEntitySendMessage(w, d); });
        d.frame.version = 7;
        for (int i = 0; i < 12; ++i) {
            d.arguments.push_back(Arg(static_cast<float>(i)));
        }
        EventParamsData params;
        params.objects[1] = EntitySelector(1);
        EntityEntryData entry = Entry(kMessages, 0);
        entry.offset = Arg(2.0f);
        params.entries[0] = entry;
        d.eventParams = params;
        d.stateMachine = 3;
        d.delivery = 0;
        seed("send_twelve_arguments_description", kSend | kFighterFirst,
             [&](ChunkFileWriter& w) { WriteEntitySendMessage(w, d); });
        d.frame.version = 8;
        seed("send_refused", kSend | kFighterFirst, [&](ChunkFileWriter& w) { WriteEntitySendMessage(w, d); });
    }
    // Partial controllers' messages: a category, its enumeration alone, none; locally and remote.
    for (int category : {0, 1, 2, -1}) {
        EntityMessageData d;
        d.entity = Fighter();
        d.category = Entry(kCategories, category);
        d.message = Entry(kMessages, 1);
        d.arguments = {Arg(2.0f)};
        seed("send_partial_" + std::to_string(category + 1), kSendPartial,
             [&](ChunkFileWriter& w) { WriteEntitySendPartialControllerMessage(w, d); });
    }
    {
        EntityMessageData d;
        d.entity = Fighter();
        d.category = Entry(kCategories, 0);
        d.message = Entry(kMessages, 2);
        seed("send_partial_remote", kSendPartial | kHost | kRemote,
             [&](ChunkFileWriter& w) { WriteEntitySendPartialControllerMessage(w, d); });
    }

    // Partial controllers switched on and off; the primary controller by index and restored.
    for (int category : {0, 1, -1}) {
        for (int off : {0, 1}) {
            EntityActivatePartialControllerData d;
            d.entity = Fighter();
            d.switchOff = off;
            d.category = Entry(kCategories, category);
            seed("switch_" + std::to_string(category + 1) + "_" + std::to_string(off), kSwitch,
                 [&](ChunkFileWriter& w) { WriteEntityActivatePartialController(w, d); });
        }
    }
    const struct
    {
        const char* name;
        ArgumentData index;
        uint8_t restore;
        uint8_t apply;
    } primaries[] = {{"index", Arg(1.8f), 0, 1},
                     {"pending", Arg(2.0f), 0, 0},
                     {"outside", Arg(9.0f), 0, 1},
                     {"negative", Arg(-2.0f), 0, 1},
                     {"restore", {}, 1, 1}};
    for (const auto& p : primaries) {
        EntitySetPrimaryControllerData d;
        d.entity = EntitySelector(1);
        d.index = p.index;
        d.restore = p.restore;
        d.applyNow = p.apply;
        seed(std::string("primary_") + p.name, kPrimary | kFighterFirst,
             [&](ChunkFileWriter& w) { WriteEntitySetPrimaryController(w, d); });
    }

    // Animations: each entry with start and blend values, version 5, a custom animation naming an entity.
    const struct
    {
        float start;
        float blend;
    } times[] = {{0.5f, 0.25f}, {2.0f, 1.5f}, {-0.2f, -1.0f}};
    for (int animation = 0; animation < 6; ++animation) {
        const auto& t = times[animation % 3];
        EntityAnimationData d;
        d.entity = Fighter();
        d.animation = Entry(kAnimations, animation);
        d.start = Arg(t.start);
        d.blend = Arg(t.blend);
        d.frame.version = animation == 4 ? 5 : 6;
        seed("play_" + std::to_string(animation), kPlay, [&](ChunkFileWriter& w) { WriteEntityPlayAnimation(w, d); });
        d.category = Entry(kCategories, animation % 3);
        seed("play_partial_" + std::to_string(animation), kPlayPartial | (animation == 1 ? kHost | kRemote : 0),
             [&](ChunkFileWriter& w) { WriteEntityPlayPartialBodyAnimation(w, d); });
    }
    {
        EntityAnimationData d;
        d.entity = Fighter();
        d.useCustom = 1;
        d.custom = CustomSelector({}, 1);
        seed("play_custom_entity", kPlay | kFighterFirst, [&](ChunkFileWriter& w) { WriteEntityPlayAnimation(w, d); });
        d.frame.actionVersion = 2;
        seed("play_refused_statement", kPlay, [&](ChunkFileWriter& w) { WriteEntityPlayAnimation(w, d); });
    }

    // Attacks: each mode with each chain slot, version 3, and the partial-body form's slots.
    for (int mode : {0, 1, 2, 3, 7}) {
        for (float slot : {0.0f, 1.0f, 2.5f, -1.0f}) {
            EntityAttackData d;
            d.entity = Fighter();
            d.chainSlot = Arg(slot);
            d.attack = Entry(kAttacks, mode % 4);
            d.mode = mode;
            d.category = Entry(kCategories, mode % 2);
            const std::string name = std::to_string(mode) + "_" + std::to_string(static_cast<int>(slot * 2) + 2);
            seed("attack_" + name, kAttack, [&](ChunkFileWriter& w) { WriteEntityAttack(w, d); });
            seed("attack_partial_" + name, kAttackPartial,
                 [&](ChunkFileWriter& w) { WriteEntityPartialBodyAttack(w, d); });
        }
    }
    {
        EntityAttackData d;
        d.frame.version = 3;
        d.entity = EntitySelector(1);
        d.attack = Entry(kAttacks, 1);
        d.mode = 3;
        d.category = Entry(kCategories, 0);
        seed("attack_v3", kAttack | kFighterFirst, [&](ChunkFileWriter& w) { WriteEntityAttack(w, d); });
        seed("attack_partial_v3", kAttackPartial | kFighterFirst,
             [&](ChunkFileWriter& w) { WriteEntityPartialBodyAttack(w, d); });
        d.frame.version = 4;
        d.useCustom = 1;
        d.custom = CustomSelector({}, 1);
        seed("attack_custom_entity", kAttack | kFighterFirst | kClient,
             [&](ChunkFileWriter& w) { WriteEntityAttack(w, d); });
        d.frame.version = 5;
        seed("attack_refused", kAttack, [&](ChunkFileWriter& w) { WriteEntityAttack(w, d); });
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(EntityControl, WriteEntityControlSeeds);

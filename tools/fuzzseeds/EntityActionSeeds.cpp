// Seeds of EntityActionFuzz: spawn records of every placement, aim mode and accepted version with their
// options; activation records of every operation on the selected entity and by category mask; skin, scale,
// opacity and sub-geometry records of every mode and operation; look-at and curve-target records of every mode;
// decal records; ray casts, moves, paths, navigation queries and cylinder-ball tests of each source,
// destination and mode; attach, attached-entity loop, entity loop, physics-setting and entity sound records of
// each operation, selection and accepted version; plus records the frame refuses. Each is a class byte (the order of
// the harness's classes), a mode byte (bit 1 an event transform, bit 2 a network game, bits 3 to 5 the initiator), then
// the record from its own block on. The records name the harness's map: templates 0xAC7104:1 (the prop) and :2 (the
// body), entities 0xAC7102:1 to 7 (7 the dressed entity), points 0xAC7103:1 and 2, the look-at categories
// 0xAC7300:1, skins 0xAC7301:1 and 2, the decal material 0xAC7302:1.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/EntityLoopWriter.h"
#include "tools/testsupport/EnumerationWriter.h"
#include "tools/testsupport/EntityQueryWriter.h"
#include "tools/testsupport/SkinWriter.h"

#include <string>
#include <vector>

namespace {

using namespace snowtools;

// The class bytes, in the order of the harness's classes.
enum Class : uint8_t
{
    // These values go into the first byte of each seed written here, so a number has to stay with
    // its class: insert a new class in the middle and every seed after it addresses the wrong one.
    kSpawn = 0,
    kActivate = 1,
    kSetSkin = 2,
    kSetScale = 3,
    kSetOpacity = 4,
    kSubGeomOp = 5,
    kSetLookAtTarget = 6,
    kSetGeomCurveTarget = 7,
    kDecalSpawn = 8,
    kCastRay = 9,
    kMove = 10,
    kPath = 11,
    kQuery = 12,
    kCylinder = 13,
    kAttach = 14,
    kFindAttached = 15,
    kForEachAttached = 16,
    kForEach = 17,
    kSetCollisionMask = 18,
    kBipedSetShape = 19,
    kSetAttractor = 20,
    kApplyImpulse = 21,
    kPhysicsOp = 22,
    kPlaySound = 23,
};

// The two flags sit below the initiator's bits, so a mode byte is built by OR: kTransform |
// kNetwork | Initiator(5) gives 0x02 | 0x04 | 0x28 = 0x2E.
constexpr uint8_t kTransform = 0x02;
constexpr uint8_t kNetwork = 0x04;
// Takes the low word of a map entity, 1 to 7, or 0 to leave the bits clear. Seven gives 0x38, the
// most three bits hold; 8 would spill into bit 6.
constexpr uint8_t Initiator(int placed)
{
    return static_cast<uint8_t>(placed << 3);
}

// The type id is narrowed to 16 bits, so it has to fit an int16_t; a larger one would be cut
// without notice.
EntityRef Ref(int32_t type, uint32_t high, uint32_t low)
{
    EntityRef ref;
    ref.type = static_cast<int16_t>(type);
    ref.high = high;
    ref.low = low;
    return ref;
}
EntityRef Template(uint32_t low)
{
    return Ref(kEntityTemplateTypeId, 0xAC7104, low);
}
EntityRef Point(uint32_t low)
{
    return Ref(kPointTypeId, 0xAC7103, low);
}
EntityRef Entity(uint32_t low)
{
    return Ref(kEntityTypeId, 0xAC7102, low);
}

// The seed: the class and mode bytes, then the record without the header and the type id the harness
// supplies.
template <class Data, class Write> std::vector<uint8_t> Seed(uint8_t cls, uint8_t mode, const Data& d, Write write)
{
    // The record is written behind a file header, as the harness would find it in a file, and
    // RecordSeed then takes what the harness supplies itself back off.
    ChunkFileWriter w;
    w.Header();
    write(w, d);
    // RecordSeed puts the mode byte in front and the class byte goes before that, which gives the
    // order class, mode, record.
    const std::vector<uint8_t> record = snowseeds::RecordSeed(mode, w.Data());
    return snowseeds::Prefixed({cls}, record.begin(), record.end());
}

// Writes the seeds of a group into folder, noting a failed write in ok.
struct SeedPut
{
    std::filesystem::path folder;
    // A reference to the caller's flag, which lets the const call operator still record a failure.
    // The flag has to outlive this object.
    bool& ok;

    // The groups share one folder, so a seed name has to be unique across all of them and not just
    // within its own function.
    template <class Data, class Write>
    void operator()(const std::string& name, uint8_t cls, uint8_t mode, const Data& d, Write write) const
    {
        // The write stands left of the &&, so it still runs after an earlier seed has failed, and
        // a failure once noted is never cleared by a later success.
        ok = snowseeds::WriteSeed(folder, name + ".bin", Seed(cls, mode, d, write)) && ok;
    }
};

// A spawn record with just the placement, the template (the prop unless the caller passes 2 for
// the body) and a stored result; callers add the options they want to exercise.
EntitySpawnData Spawn(int placement, uint32_t tmpl = 1)
{
    EntitySpawnData d;
    d.entityTemplate.object = Template(tmpl);
    d.placement = placement;
    d.storeResult = 1;
    return d;
}

// Selects an entity of the map by its reference instead of by its part in the event, so the seed
// does not depend on the initiator bits for it.
EntitySelectorData Placed(uint32_t low)
{
    EntitySelectorData d = EntitySelector(9);
    d.entity = Entity(low);
    return d;
}

// The attach, loop, physics-setting and sound statements.
void WriteLoopAndPhysicsSeeds(const SeedPut& put)
{
    // The three operations differ in how the node is given: operation 0 names it, operation 2
    // gives index 1 with an empty name, and operation 1 gives neither.
    for (int op : {0, 1, 2}) {
        EntityAttachData d;
        d.operation = op;
        d.child = Placed(4);
        d.parent = Placed(1);
        d.node = op == 0 ? "Muzzle" : "";
        d.nodeIndex = op == 2 ? Arg(1.0f) : ArgumentData{};
        d.detachSpeed = Arg(3.0f);
        put("attach_op" + std::to_string(op), kAttach, kNetwork, d, WriteEntityAttach);
    }
    // One number drives mode, active and direction together, so two of their eight combinations
    // are written, all off and all on.
    for (int mode : {0, 1}) {
        EntityFindAttachedData find;
        find.walk.entity = Placed(1);
        find.walk.mode = mode;
        find.walk.active = mode;
        find.walk.direction = mode;
        // The two slots are an ordinary one and 12, the number the spawn seed slot_outside also
        // uses.
        find.resultSlot = mode == 0 ? 3 : 12;
        put("find_attached_mode" + std::to_string(mode), kFindAttached, 0, find, WriteEntityFindAttached);
        EntityForEachAttachedData each;
        // The loop reuses the walk of the find statement and then adds a filter and a template, so
        // the find seed has to be written before these are set or must keep its own copy, as it
        // does here.
        each.walk = find.walk;
        each.walk.filter = 2;
        each.walk.entityTemplate.object = Template(1);
        // This body returns a value, while the body of the entity loop below breaks, so the two
        // loops between them cover both ways of leaving early.
        each.body = {ReturnObject(NumberObject(4.0f))};
        put("for_each_attached_mode" + std::to_string(mode), kForEachAttached, 0, each, WriteEntityForEachAttached);
    }
    for (int selection : {0, 1, 2, 3, 4, 5}) {
        EntityForEachData d;
        d.selection = selection;
        // The screen selection is switched on for selection 5 alone; the template and the category
        // are filled for every selection, whether or not it uses them.
        d.screenSelection = selection == 5 ? 1 : 0;
        d.entityTemplate.object = Template(2);
        d.categories = {{Ref(kEnumerationTypeId, 0xAC7300, 1), 0x10000}};
        d.body = {BreakObject()};
        put("for_each_selection" + std::to_string(selection), kForEach, 0, d, WriteEntityForEach);
    }
    for (int copy : {0, 1}) {
        EntitySetCollisionMaskData d;
        d.mask = 0x6;
        d.copyMask = copy;
        // Target and source are the same entity, so the copying seed copies a mask onto its own
        // owner.
        d.target = Placed(3);
        d.source = Placed(3);
        put("collision_mask_copy" + std::to_string(copy), kSetCollisionMask, 0, d, WriteEntitySetCollisionMask);
    }
    for (uint32_t version : {1u, 2u, 3u, 4u}) {
        EntityBipedSetShapeData d;
        d.frame.version = version;
        d.entity = Placed(1);
        // The shape is given both as an argument and as a plain number, and both say 1, so the
        // four versions ask for the same shape whichever field is read.
        d.shape = Arg(1.0f);
        d.shapeNumber = 1;
        put("biped_shape_v" + std::to_string(version), kBipedSetShape, 0, d, WriteEntityBipedSetShape);
    }
    for (int op : {0, 1}) {
        EntitySetAttractorData d;
        d.operation = op;
        d.entity = Placed(1);
        d.attractor = Placed(3);
        d.node = "Hand";
        put("attractor_op" + std::to_string(op), kSetAttractor, 0, d, WriteEntitySetAttractor);
    }
    // Three placements by two kinds give six seeds, each with the event transform set.
    for (int placement : {0, 1, 2}) {
        for (int kind : {0, 1}) {
            EntityApplyRigidBodyImpulseData d;
            d.kind = kind;
            d.placement = placement;
            d.node = "Root";
            d.entity = Placed(3);
            for (int i = 0; i < 9; ++i) {
                // The nine values run 10, 20 and so on up to 90, all different, so one read from
                // the wrong position can be told apart.
                d.values[i] = Arg(static_cast<float>(10 * (i + 1)));
            }
            put("impulse_place" + std::to_string(placement) + "_kind" + std::to_string(kind), kApplyImpulse, kTransform,
                d, WriteEntityApplyRigidBodyImpulse);
        }
    }
    for (int op : {0, 1, 2, 3}) {
        PhysicsOpData d;
        d.operation = op;
        // Operation 3 gets a negative value; the others get 3.9, which is not a whole number.
        d.value = Arg(op == 3 ? -9.8f : 3.9f);
        put("physics_op" + std::to_string(op), kPhysicsOp, 0, d, WritePhysicsOp);
    }
    for (uint32_t version : {3u, 4u, 5u}) {
        EntityPlaySoundData d;
        d.frame.version = version;
        d.slot = Arg(0.0f);
        d.entity = Placed(7);
        d.sounds.resize(2);
        // The volume bounds are reversed, lowest 0.8 above highest 0.2, while the pitch bounds
        // below are in order. Keep them this way round, or no sound seed has a reversed range.
        d.lowestVolume = Arg(0.8f);
        d.highestVolume = Arg(0.2f);
        d.lowestPitch = Arg(-12.0f);
        d.highestPitch = Arg(12.0f);
        d.useControllerSpeaker = 1;
        d.controller = Arg(5.0f);
        put("sound_v" + std::to_string(version), kPlaySound, 0, d, WriteEntityPlaySound);
        // The same record is written again with stop set and as a network game, so each version
        // gives two seeds.
        d.stop = 1;
        put("sound_stop_v" + std::to_string(version), kPlaySound, kNetwork, d, WriteEntityPlaySound);
    }
}

// The statements that move entities and ask the world about them.
void WriteQuerySeeds(const SeedPut& put)
{
    // Each source gets the full set of options. Source 6 alone has a negative length, and source 3
    // alone a sphere radius above zero.
    for (int source = 1; source <= 6; ++source) {
        CastRayData d;
        d.caster = Placed(1);
        d.source = source;
        d.length = Arg(source == 6 ? -1.0f : 20.0f);
        // Both offsets are above 90, so the ray is turned by more than a right angle on either
        // axis.
        d.headingOffset = Arg(100.0f);
        d.pitchOffset = Arg(95.0f);
        d.target = OwnedObject(kPointSelectorTypeId, Point(1));
        // The caster itself is on the ignore list, beside one other entity.
        d.ignore = {Placed(1), Placed(3)};
        d.startOffsets = {Arg(0.5f), Arg(0.5f), Arg(1.0f)};
        d.onCollide = {ReturnObject(NumberObject(2.0f))};
        d.sphereRadius = Arg(source == 3 ? 0.25f : 0.0f);
        d.contactPoint = 1;
        put("cast_source" + std::to_string(source), kCastRay, Initiator(1), d, WriteCastRay);
    }
    {
        CastRayData d;
        d.caster = Placed(1);
        d.frame.version = 17;
        d.length = Arg(5.0f);
        put("cast_v17", kCastRay, 0, d, WriteCastRay);
        // Nothing but the version changes from the seed before, so a refusal can come from the
        // version alone.
        d.frame.version = 15;
        put("cast_refused", kCastRay, 0, d, WriteCastRay);
    }
    for (int destination = 0; destination <= 3; ++destination) {
        // Four destinations by four flag words give 16 seeds. The names print the flags in
        // decimal, so 0x16 appears as flags22.
        for (int flags : {0, 0x1, 0x9, 0x16}) {
            MoveToPointData d;
            d.mover = Placed(4);
            // The point and the entity are both filled in for every destination, so each one finds
            // its target whichever of the two it reads.
            d.point.object = Point(2);
            d.entity = Placed(1);
            d.destination = destination;
            d.flags = flags;
            d.moveTime = Arg(0.5f);
            d.node = "Hand";
            d.rightOffset = Arg(1.0f);
            d.finalHeading = Arg(45.0f);
            d.forward = 1;
            // The version is tied to the flags: 0x16 is written as version 5 and the other three
            // as version 7. In the same way the network bit goes with flags 0x1.
            d.frame.version = flags == 0x16 ? 5 : 7;
            put("move_to" + std::to_string(destination) + "_flags" + std::to_string(flags), kMove,
                static_cast<uint8_t>(kTransform | (flags == 0x1 ? kNetwork : 0)), d, WriteMoveToPoint);
        }
    }
    // The names are decimal here too, so 0x21 is written as path_flags33.
    for (int flags : {0x1, 0x6, 0x8, 0x21}) {
        AssignPathData d;
        d.flags = flags;
        d.entity = Placed(1);
        d.startFraction = Arg(0.5f);
        d.onCompleted = {ReturnObject(NumberObject(1.0f))};
        put("path_flags" + std::to_string(flags), kPath, 0, d, WriteAssignPath);
    }
    for (int mode : {0, 1, 2, 3, 4}) {
        QueryNavMeshData d;
        d.source = OwnedEntity(Placed(1));
        // Mode 2 is the one mode whose target is an entity; the others aim at a point. The heading
        // offset is likewise set for mode 0 alone.
        d.target = mode == 2 ? OwnedEntity(Placed(4)) : OwnedObject(kPointSelectorTypeId, Point(1));
        d.distance = Arg(2.0f);
        d.headingOffset = Arg(mode == 0 ? 90.0f : 0.0f);
        d.mode = mode;
        put("query_mode" + std::to_string(mode), kQuery, 0, d, WriteQueryNavMesh);
    }
    {
        CylinderBallData d;
        // Ends and nodes pair up by position, so entity 1 goes with Hand and entity 3 with Muzzle,
        // and the two empty names leave entities 4 and 6 without a node.
        d.ends = {Placed(1), Placed(4), Placed(3), Placed(6)};
        d.nodes = {"Hand", "", "Muzzle", ""};
        d.cylinderRadius = Arg(1.0f);
        d.ballRadius = Arg(0.5f);
        d.onCollide = {ReturnObject(NumberObject(3.0f))};
        put("cylinder", kCylinder, 0, d, WriteCylinderBall);
        // Replaces the third end and leaves its node name, so this record still names Muzzle on an
        // end that no longer refers to entity 3.
        d.ends[2] = EntitySelector(0);
        put("cylinder_missing", kCylinder, 0, d, WriteCylinderBall);
    }
}

// The spawn statement: each placement and accepted version, then each aim mode with its options, then records
// the frame refuses.
void WriteSpawnSeeds(const SeedPut& put)
{
    auto spawn = [&](const std::string& name, uint8_t mode, const EntitySpawnData& d) {
        put(name, kSpawn, mode, d, WriteEntitySpawn);
    };
    // Placements.
    spawn("spawn_transform", kTransform, Spawn(0));
    // The record is the same as in the seed before; the cleared transform bit in the mode byte is
    // the whole difference.
    spawn("spawn_transform_missing", 0, Spawn(0));
    for (uint32_t version : {15u, 16u, 17u, 18u}) {
        // Version 16 spawns the body and the others the prop, and version 15 uses point 1 where
        // the others use point 2, so the four seeds differ in more than their version.
        EntitySpawnData d = Spawn(1, version == 16 ? 2 : 1);
        d.frame.version = version;
        d.spawnPoint.object = Point(version == 15 ? 1 : 2);
        d.forwardOffset = Arg(1.5f);
        d.raiseByColliderHeight = 1;
        d.entityRoll = Arg(20.0f);
        d.launchHeading = Arg(-30.0f);
        d.launchPitch = Arg(10.0f);
        spawn("spawn_point_v" + std::to_string(version), 0, d);
    }
    {
        EntitySpawnData d = Spawn(2);
        d.sourceNode = "Muzzle";
        spawn("spawn_attach_inactive", Initiator(2), d);
        d.sourceNode = "";
        // Activation is turned off for the second seed alone, which also has an empty node name
        // and another initiator than the first.
        d.activate = 0;
        spawn("spawn_attach_default_node", Initiator(1), d);
    }
    {
        // One record is edited step by step through four seeds, so their order matters: whatever a
        // step does not reset, such as the speed of 5, carries over into the next.
        EntitySpawnData d = Spawn(3);
        d.sourceNode = "Hand";
        d.speed = Arg(5.0f);
        spawn("spawn_node", Initiator(1), d);
        // A prefix of the node name Muzzle used elsewhere, so a lookup that compares whole names
        // does not take it for that node; an index is given beside it.
        d.sourceNode = "Muzz";
        d.sourceNodeIndex = Arg(0.0f);
        spawn("spawn_node_unknown", Initiator(1), d);
        d.sourceNode = "";
        // The index has to be emptied again, or the two seeds below would still carry index 0 and
        // not be without both name and index.
        d.sourceNodeIndex = {};
        spawn("spawn_node_attach_default", Initiator(3), d);
        spawn("spawn_node_inactive", Initiator(2), d);
    }
    // These lie on either side of placements 0 to 3 used above. Adding 10 keeps the minus sign out
    // of the file name: 4 becomes 14 and -1 becomes 9.
    for (int placement : {4, -1}) {
        spawn("spawn_placement_" + std::to_string(placement + 10), kTransform, Spawn(placement));
    }
    // Aims.
    {
        EntitySpawnData d = Spawn(0);
        d.aim = 1;
        d.aimEntity = EntitySelector(1);
        d.aimNode = "Muzzle";
        d.leadTarget = 1;
        d.speed = Arg(10.0f);
        d.maxHeadingTurn = Arg(180.0f);
        d.maxPitchTurn = Arg(90.0f);
        spawn("aim_entity_lead", kTransform | Initiator(6), d);
        // The second seed aims by entity reference, so it needs no initiator. The node name stays
        // set while an index is added, which gives a record with both.
        d.aimEntity = EntitySelector(9);
        d.aimEntity.entity = Entity(3);
        d.aimNodeIndex = Arg(2.0f);
        spawn("aim_entity_by_handle", kTransform, d);
    }
    {
        EntitySpawnData d = Spawn(1);
        d.spawnPoint.object = Point(1);
        d.aim = 2;
        d.aimPoint.object = Point(2);
        d.lobGravity = Arg(1.0f);
        d.highLob = 1;
        d.lobCorrection = 1;
        d.speed = Arg(12.0f);
        d.maxHeadingTurn = Arg(90.0f);
        d.maxPitchTurn = Arg(90.0f);
        spawn("aim_point_lob", 0, d);
    }
    {
        EntitySpawnData d = Spawn(1);
        d.spawnPoint.object = Point(2);
        d.aim = 3;
        d.failBeyondLimits = 1;
        d.maxHeadingTurn = Arg(5.0f);
        spawn("aim_transform_beyond", kTransform, d);
        // The limits from the seed before stay in force, so this record joins an aim mode outside
        // 1 to 3 with failBeyondLimits, a heading limit of 5 and a heading offset of 270.
        d.aim = 7;
        d.headingOffset = Arg(270.0f);
        d.pitchOffset = Arg(-15.0f);
        d.rollOffset = Arg(30.0f);
        spawn("aim_unknown_offsets", 0, d);
    }
    {
        EntitySpawnData d = Spawn(0);
        d.speed = Arg(8.0f);
        d.headingSpread = Arg(30.0f);
        d.pitchSpread = Arg(10.0f);
        d.entityHeading = Arg(90.0f);
        d.entityPitch = Arg(-5.0f);
        d.primaryController = Arg(0.0f);
        d.fadeInTime = Arg(0.5f);
        d.tempObject = 4;
        spawn("spread_overrides", kTransform, d);
        // The slot stays at 12 for the network seed after this one too, since the record is not
        // built anew in between.
        d.tempObject = 12;
        spawn("slot_outside", kTransform, d);
        spawn("network", kTransform | kNetwork | Initiator(5), d);
    }
    {
        EntitySpawnData d = Spawn(0);
        // One past 18, the highest version written in the placement loop above.
        d.frame.version = 19;
        spawn("refused_version", kTransform, d);
        // Starting again from a fresh record keeps the bad version out of this seed, so the
        // statement version is the one thing wrong with it.
        d = Spawn(0);
        d.frame.actionVersion = 2;
        spawn("refused_statement", kTransform, d);
        d = Spawn(0);
        // The flag is set together with an empty template reference, so a reader that looks up the
        // template despite the flag meets a reference to nothing.
        d.frame.flag = 2;
        d.entityTemplate.object = EntityRef{};
        spawn("disabled_no_template", kTransform, d);
    }
}

// The activation statement: each operation on the selected entity, then by category mask.
void WriteActivateSeeds(const SeedPut& put)
{
    auto activate = [&](const std::string& name, uint8_t mode, const EntityActivateData& d) {
        put(name, kActivate, mode, d, WriteEntityActivate);
    };
    // The selected entity, each operation.
    for (int op = -1; op <= 6; ++op) {
        EntityActivateData d;
        d.entity = EntitySelector(1);
        d.operation = op;
        // Operation 1 gets half a second; the others get 0.0009, just under a thousandth.
        d.time = Arg(op == 1 ? 0.5f : 0.0009f);
        // This sets the record apart from the category seeds below, which leave targetMode at its
        // default and fill in the mask instead.
        d.targetMode = 0;
        // The operation runs from -1 to 6 and the name adds one, so the files end in op0 to op7.
        // Operations 4 and 5 act on entity 3, the rest on entity 1.
        activate("activate_selected_op" + std::to_string(op + 1), Initiator(op == 4 || op == 5 ? 3 : 1), d);
    }
    {
        EntityActivateData d;
        d.entity = EntitySelector(1);
        d.operation = 2;
        d.targetMode = 0;
        activate("activate_remote", kNetwork | Initiator(5), d);
        // Goes on from the remote record but is written as a local game with another initiator, so
        // the mode byte changes along with the version.
        d.frame.version = 4;
        activate("activate_refused", Initiator(1), d);
    }
    // By category mask.
    const struct
    {
        uint32_t mask;
        int op;
    } masks[] = {{0, 0}, {0x1, 1}, {0x6, 2}, {0xFFFFFFFFu, 3}, {0x3, 4}, {0x2, 5}, {0x4, 0}};
    // Operation 0 appears twice, once with an empty mask and once with 0x4; the empty mask is the
    // case in which no category bit can match.
    for (const auto& m : masks) {
        EntityActivateData d;
        d.categoryMask = m.mask;
        d.operation = m.op;
        d.time = Arg(0.25f);
        // The name holds the low byte of the mask, so 0xFFFFFFFF appears as 255. Two masks that
        // differ only above that byte would share a file name if their operation were the same.
        activate("activate_mask_" + std::to_string(m.mask & 0xFF) + "_op" + std::to_string(m.op), kNetwork, d);
    }
}

// The skin, scale, opacity and sub-geometry statements on the dressed entity (initiator 7) and on a prop, local
// and remote, each mode and operation.
void WriteAppearanceSeeds(const SeedPut& put)
{
    const uint8_t dressed = Initiator(7);
    for (int mode = 0; mode <= 3; ++mode) {
        EntitySetSkinData d;
        d.mode = mode;
        // Mode 0 asks for skin index 1 and the other modes pass -1, while the source entity and
        // the skin reference are filled in for each mode.
        d.skinIndex = Arg(mode == 0 ? 1.0f : -1.0f);
        d.materialSetIndex = Arg(2.0f);
        d.blendTime = Arg(0.5f);
        d.source = EntitySelector(2);
        d.skin.primary = 7;
        d.skin.object = Ref(static_cast<int32_t>(kSkinTypeId), 0xAC7301, 2);
        put("skin_mode" + std::to_string(mode), kSetSkin, dressed, d, WriteEntitySetSkin);
    }
    for (uint32_t version : {6u, 7u, 9u}) {
        EntitySetSkinData d;
        d.frame.version = version;
        d.mode = 2;
        d.skin.primary = 7;
        d.skin.object = Ref(static_cast<int32_t>(kSkinTypeId), 0xAC7301, 1);
        put("skin_v" + std::to_string(version), kSetSkin, dressed, d, WriteEntitySetSkin);
    }
    for (float sub : {0.0f, 1.0f, 4.0f}) {
        EntitySetSkinData d;
        d.subGeom = Arg(sub);
        d.skinIndex = Arg(1.0f);
        put("skin_subgeom" + std::to_string(static_cast<int>(sub)), kSetSkin, dressed, d, WriteEntitySetSkin);
    }
    for (int mode = -1; mode <= 7; ++mode) {
        EntitySetScaleData d;
        d.mode = mode;
        // Mode 0 carries no scale argument. The rest scale with the mode, from -0.5 at mode -1 to
        // 3.5 at mode 7, so a negative scale is among them.
        d.scale = mode == 0 ? ArgumentData{} : Arg(0.5f * static_cast<float>(mode));
        // Odd modes act on the dressed entity and even ones on entity 1. In two's complement -1 &
        // 1 is 1, so mode -1 counts as odd.
        put("scale_mode" + std::to_string(mode + 1), kSetScale, Initiator(mode & 1 ? 7 : 1), d, WriteEntitySetScale);
    }
    {
        EntitySetOpacityData d;
        // The two opacities lie outside 0 to 1, one on each side: 1.7 for the local game and -0.5
        // for the network one.
        d.opacity = Arg(1.7f);
        put("opacity_above", kSetOpacity, dressed, d, WriteEntitySetOpacity);
        d.opacity = Arg(-0.5f);
        put("opacity_remote", kSetOpacity, kNetwork | Initiator(5), d, WriteEntitySetOpacity);
    }
    for (int op = -1; op <= 7; ++op) {
        EntitySubGeomOpData d;
        d.operation = op;
        // Operations 1 and 2 work on sub-geometry 1, the others on 0, and operation 0 alone has a
        // fade time above zero.
        d.subGeom = Arg(op == 1 || op == 2 ? 1.0f : 0.0f);
        d.point.object = Point(1);
        d.attractor = EntitySelector(1);
        d.node = "Tip";
        d.value = Arg(0.25f);
        d.fadeTime = Arg(op == 0 ? 0.5f : 0.0f);
        put("subgeom_op" + std::to_string(op + 1), kSubGeomOp, dressed, d, WriteEntitySubGeomOp);
    }
    for (float sub : {2.0f, 3.0f, -1.0f}) {
        EntitySubGeomOpData d;
        d.subGeom = Arg(sub);
        d.value = Arg(0.0f);
        // The index is shifted by one for the name, so 2, 3 and -1 are written as index3, index4
        // and index0.
        put("subgeom_index" + std::to_string(static_cast<int>(sub) + 1), kSubGeomOp, dressed, d, WriteEntitySubGeomOp);
    }
}

// The look-at and curve-target statements, each mode, and the decal statement.
void WriteTargetAndDecalSeeds(const SeedPut& put)
{
    const uint8_t dressed = Initiator(7);
    for (int mode = 0; mode <= 3; ++mode) {
        for (uint32_t entry : {0u, 1u}) {
            EntitySetLookAtTargetData d;
            d.category.enumeration = Ref(171, 0xAC7300, 1);
            // The entry goes into the low bits beside the fixed 0x10000, so entry 1 gives 0x10001.
            d.category.sub = 0x10000u | entry;
            d.mode = mode;
            d.object = Point(2);
            d.target = EntitySelector(2);
            d.node = mode == 2 ? "Head" : "Tip";
            put("lookat_mode" + std::to_string(mode) + "_entry" + std::to_string(entry), kSetLookAtTarget, dressed, d,
                WriteEntitySetLookAtTarget);
        }
    }
    for (int mode = 0; mode <= 2; ++mode) {
        // Sub-geometry 2 is set locally on the dressed entity and sub-geometry 1 in a network game
        // on entity 5, so the index and the mode byte change together.
        for (int sub : {2, 1}) {
            EntitySetGeomCurveTargetData d;
            d.mode = mode;
            d.subGeom = sub;
            d.point.object = Point(2);
            d.target = EntitySelector(1);
            d.node = "Head";
            put("curve_mode" + std::to_string(mode) + "_sub" + std::to_string(sub), kSetGeomCurveTarget,
                sub == 2 ? dressed : kNetwork | Initiator(5), d, WriteEntitySetGeomCurveTarget);
        }
    }
    for (uint8_t random : {0, 1}) {
        DecalSpawnData d;
        d.randomRotation = random;
        d.size = 0.5f;
        d.material = Ref(27, 0xAC7302, 1);
        d.angle = Arg(45.0f);
        put("decal_random" + std::to_string(random), kDecalSpawn, kTransform, d, WriteDecalSpawn);
        // The same record again without the event transform, so each rotation setting is tried
        // with and without a place to put the decal.
        put("decal_no_transform" + std::to_string(random), kDecalSpawn, 0, d, WriteDecalSpawn);
    }
    {
        DecalSpawnData d;
        d.frame.version = 4;
        put("decal_refused", kDecalSpawn, kTransform, d, WriteDecalSpawn);
    }
}

bool WriteEntityActionSeeds(const std::filesystem::path& root)
{
    bool ok = true;
    // The flag has to be declared before this, since put keeps a reference to it. Each group
    // reports through it, so a failed write in one does not stop the groups after it.
    const SeedPut put{root / "EntityActionFuzz", ok};
    WriteSpawnSeeds(put);
    WriteActivateSeeds(put);
    WriteAppearanceSeeds(put);
    WriteTargetAndDecalSeeds(put);
    WriteQuerySeeds(put);
    WriteLoopAndPhysicsSeeds(put);
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(EntityAction, WriteEntityActionSeeds);

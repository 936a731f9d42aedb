#pragma once
// The navigation-mesh query statement: how far an object can walk, a random reachable spot near it (which
// becomes the entity's navigation target), or whether two objects stand on the same mesh.

#include "core/objects/cBasePtr.h"
#include "core/objects/cName.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredObject.h"

class cObject;
class eNavMeshPos;
class mVec3;

class gcDoQueryNavMesh : public gcEntityActionFrame<gcDoQueryNavMesh>
{
    SNOW_TYPE(gcDoQueryNavMesh)
public:
    static constexpr gcEntityActionRow kRow = Row(413);
    // Heading offsets within this of 0 leave the direction alone.
    static constexpr float kNoTurn = 0.00001f;

    enum gcMode : int
    {
        kWalk = 0,
        kRandomPos = 1,
        kSameMesh = 2,
        kRandomPosLinked = 4,
    };

    // Mode 0, no selectors, empty values and names.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoQueryNavMesh(const gcDoQueryNavMesh&) = delete;
    // The flag bits and every field; owned objects deep.
    gcDoQueryNavMesh& operator=(const gcDoQueryNavMesh&) = default;

    // Own block version 1: the statement blocks, source, target, heading offset, distance, the two node names
    // and the mode.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selectors and the values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: mode 0 the distance walkable, modes 1 and 4 1.0 when a spot was found (and made the
    // entity's navigation target), mode 2 1.0 for the same mesh; 0.0 for anything missing or off the meshes
    // and for other modes.
    float Evaluate() const override;

    // The position and forward direction (when direction is given) of an entity (or its node, the name
    // without an index), a point or a trigger; false for anything else.
    bool GetObjectPosAndDir(cObject* object, const cName& node, mVec3* position, mVec3* direction) const;
    // The object's place on the meshes: an entity's tracked position when it keeps one, else the mesh under
    // its point (an entity's or its node's, a point's, a trigger volume's). False when none holds it or the
    // object has no place.
    bool FindCurrentNavMesh(cObject* object, eNavMeshPos& position, const cName& node) const;

    // Queries answered since start-up and the last answer, for the program's report.
    static int s_nAnswers;
    static float s_fLastAnswer;

    cBasePtrT<gcDesiredObject> source{this};
    cBasePtrT<gcDesiredObject> target{this};
    gcDesiredValue headingOffset{this};
    gcDesiredValue distance{this};
    cName sourceNode;
    cName targetNode;
    int nMode = kWalk;

private:
    // Evaluate's answer.
    float Answer() const;
};

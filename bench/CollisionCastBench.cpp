// Ray casts through a world of a bumpy terrain mesh of 1,000 or 100,000 triangles (static models of at most
// 50,000 triangles each, the most one mesh shape can index) and 200 sphere colliders on 40 dynamic models, all
// on the world's own list. Peers in the same run on the same rays: a brute force that tests every triangle and
// sphere, and Bullet's bounding-volume triangle mesh (btBvhTriangleMeshShape) cast against the same
// 100,000-triangle mesh, which our walk meets alone in its mesh-only run. Counters: rays per second and the
// share of a 16.7 ms frame that one ray takes.

#include "core/objects/cManager.h"
#include "engine/collision/queries/eColliderAccess.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "math/mCollide.h"
#include "math/mRay.h"
#include "math/mTriangle.h"

#include <benchmark/benchmark.h>

#if SNOW_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

// A dynamic model as the walks see it: sphere colliders with world frames, one surface; its casts go to the
// collider shape named in the info.
class bCastModel : public eDynamicGeom
{
    SNOW_TYPE(bCastModel)
public:
    explicit bCastModel(cBase* owner) : eDynamicGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    void Update(cTimeValue) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
    // One surface serves every collider of the model, so the index is ignored.
    cHandle GetSurface(int) const override { return m_surface; }
    // Writes the point, normal and distance straight into the hit, which therefore must not be
    // null.
    bool CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const override
    {
        return info.m_pShape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
    }

    cHandle m_surface;
    // Borrowed pointers: the scene lets all its models share one sphere. Entry i belongs with
    // entry i of m_frames, so the two vectors must grow together.
    std::vector<const eShape*> m_colliders;
    std::vector<mOCS> m_frames;
};

SNOW_DEFINE_TYPE(bCastModel, eDynamicGeom, 748)

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Report multiplies the iterations by this number, so an iteration must cast exactly this many
// rays.
constexpr int kRays = 1024;
// The most triangles one mesh shape's lists can index.
constexpr int kTrianglesPerShape = 50000;
// Eight triangles a list keeps a 50,000-triangle shape within the 8,192 lists a leaf can name.
constexpr int kListSize = 8;

// Sets the fourth component to zero explicitly, so that no vector built here depends on what the
// three-argument constructor leaves in it.
mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

class bSurface : public eSurface
{
public:
    explicit bSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

// Points the collider walk's static hooks at bCastModel. The hooks cast the geometry down without
// a check, so they may only be given a bCastModel. Each Scene calls this again, which stores
// equivalent hooks.
void InstallModels()
{
    eColliderAccess::s_pModelType = bCastModel::Type();
    eColliderAccess::s_pGetColliderCount = [](const eGeom* g) {
        return static_cast<int>(static_cast<const bCastModel*>(g)->m_colliders.size());
    };
    eColliderAccess::s_pGetCollider = [](const eGeom* g, int i) {
        return static_cast<const bCastModel*>(g)->m_colliders[static_cast<std::size_t>(i)];
    };
    eColliderAccess::s_pGetColliderToWorld = [](const eGeom* g, int i, mOCS* frame) {
        *frame = static_cast<const bCastModel*>(g)->m_frames[static_cast<std::size_t>(i)];
    };
}

// The two waves add up to at most 3.0 + 1.5 = 4.5 either way, which keeps the terrain below the
// rays' lowest start at z = 15.
float Height(float x, float y)
{
    return 3.0f * std::sin(x * 0.07f) * std::cos(y * 0.05f) + 1.5f * std::sin(x * 0.31f + y * 0.23f);
}

// A terrain of columns x rows quads of side 0.8 (two triangles each, front faces up), in world space.
std::vector<mTriangle> Terrain(int columns, int rows)
{
    std::vector<mTriangle> out;
    const float side = 0.8f;
    // Centres the grid on the origin: 250 columns of 0.8 run from x = -100 to 100, and 200 rows
    // from y = -80 to 80.
    const float x0 = -0.5f * side * static_cast<float>(columns);
    const float y0 = -0.5f * side * static_cast<float>(rows);
    // Computes a corner from its integer grid position alone, so quads that meet there get the
    // same floats bit for bit. FillMesh shares vertices by exact equality and relies on this.
    auto p = [&](int i, int j) {
        const float x = x0 + side * static_cast<float>(i);
        const float y = y0 + side * static_cast<float>(j);
        return V(x, y, Height(x, y));
    };
    // Quads in blocks of 2 x 4, so that every 16 consecutive triangles lie together.
    for (int bj = 0; bj < rows; bj += 4) {
        // A full block holds 8 quads, so 16 triangles or two lists. With 25 columns the last block
        // is one quad wide and gives 8 triangles, still a whole list.
        for (int bi = 0; bi < columns; bi += 2) {
            for (int j = bj; j < std::min(rows, bj + 4); ++j) {
                for (int i = bi; i < std::min(columns, bi + 2); ++i) {
                    // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and run
                    // counter-clockwise seen from above.
                    out.emplace_back(p(i, j), p(i + 1, j), p(i + 1, j + 1));
                    out.emplace_back(p(i, j), p(i + 1, j + 1), p(i, j + 1));
                }
            }
        }
    }
    return out;
}

// Fills a mesh shape with the triangles (vertices shared where they coincide exactly), lists of kListSize
// consecutive triangles, and a binary box tree over the lists with two lists per leaf. The triangles are stored
// in the lists' order and the lists in the leaves' order, as an exporter lays them out, so that a leaf's
// triangles and their corners lie together; the stored order is appended to out for the peer.
void FillMesh(eMeshShape* shape, const std::vector<mTriangle>& tris, std::vector<mTriangle>* out)
{
    // A future triangle list: a run of consecutive triangles in the input order, with the box
    // around them. Building the tree reorders these items, not the triangles inside them.
    struct Item
    {
        int first;
        int count;
        mBox box;
    };
    std::vector<Item> items;
    for (int first = 0; first < static_cast<int>(tris.size()); first += kListSize) {
        // The last item takes whatever remains, so a count lies between 1 and kListSize. 50,000
        // triangles give 6,250 full lists.
        Item item{first, std::min(kListSize, static_cast<int>(tris.size()) - first), mBox()};
        item.box.SetEmpty();
        for (int t = first; t < first + item.count; ++t) {
            const mVec3 corners[3] = {tris[static_cast<std::size_t>(t)].c0, tris[static_cast<std::size_t>(t)].c1,
                                      tris[static_cast<std::size_t>(t)].c2};
            item.box.Extend(3, corners, sizeof(mVec3));
        }
        items.push_back(item);
    }
    // The root exists from the start as node 0; build fills in nodes that its caller has already
    // made.
    std::vector<eMeshShapeNode> nodes(1);
    std::vector<mBox> boxes;
    std::vector<eMeshShapeTriList> lists;
    std::vector<mTriangle> ordered;
    // Fills one node for the items in [from, to), which must not be empty because the first box is
    // read at once. Nodes are reached by index throughout, since the resize below may move the
    // array. For 6,250 lists the halving ends in 4,096 leaves and 8,191 nodes.
    std::function<void(int, int, int)> build = [&](int node, int from, int to) {
        mBox box = items[static_cast<std::size_t>(from)].box;
        for (int i = from; i < to; ++i) {
            box.Extend(items[static_cast<std::size_t>(i)].box);
        }
        boxes.push_back(box);
        // Node boxes and list boxes share one array, so the index is taken right after the push. A
        // full shape needs 8,191 + 6,250 = 14,441 boxes, which fits 16 bits.
        nodes[static_cast<std::size_t>(node)].m_nBox = static_cast<unsigned short>(boxes.size() - 1);
        if (to - from <= 2) {
            // A leaf's word is the index of its first list, with no child flags set. Its lists are
            // pushed one after the other below, so that one index is enough to find them.
            nodes[static_cast<std::size_t>(node)].m_nWord = static_cast<unsigned short>(lists.size());
            for (int i = from; i < to; ++i) {
                const Item& item = items[static_cast<std::size_t>(i)];
                eMeshShapeTriList list;
                list.m_nCountAndLast = static_cast<unsigned char>(item.count);
                // The leaf stores no count of its lists; this flag on the last one marks the end
                // of the run. It shares a byte with the triangle count.
                if (i + 1 == to) {
                    list.m_nCountAndLast |= eMeshShapeTriList::kLastInLeaf;
                }
                // Must be read before the insert, while the size is still the index of this list's
                // first triangle. The highest value in a full shape is 49,992.
                list.m_nFirstTriangle = static_cast<unsigned short>(ordered.size());
                ordered.insert(ordered.end(), tris.begin() + item.first, tris.begin() + item.first + item.count);
                boxes.push_back(item.box);
                list.m_nBox = static_cast<unsigned short>(boxes.size() - 1);
                lists.push_back(list);
            }
            return;
        }
        const mVec3 extent = V(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
        // Splits along the longer horizontal side. Height is left out of the choice, as the
        // terrain is much wider than it is high.
        const int axis = extent.x >= extent.y ? 0 : 1;
        // The sum of minimum and maximum is twice the box's centre, so this orders by centre. Only
        // this node's own range is rearranged, which leaves its siblings' items alone.
        std::sort(items.begin() + from, items.begin() + to, [axis](const Item& a, const Item& b) {
            return a.box.min[axis] + a.box.max[axis] < b.box.min[axis] + b.box.max[axis];
        });
        // Both children are made side by side before either is built, so the node's single index
        // finds both: the second is at first + 1. Building the first child beforehand would put
        // its descendants in between.
        const int first = static_cast<int>(nodes.size());
        nodes.resize(nodes.size() + 2);
        nodes[static_cast<std::size_t>(node)].m_nWord =
            static_cast<unsigned short>(eMeshShapeNode::kChild0 | eMeshShapeNode::kChild1 | first);
        // Halving by count keeps the tree balanced whatever the boxes look like: five items split
        // into two and three.
        const int middle = from + (to - from) / 2;
        build(first, from, middle);
        build(first + 1, middle, to);
    };
    build(0, 0, static_cast<int>(items.size()));

    std::vector<mVec3> vertices;
    std::map<std::tuple<float, float, float>, unsigned short> index;
    // Returns the index of an equal vertex already stored, or appends this one. Indices are 16
    // bits wide; a 50,000-triangle piece of the large terrain spans 250 x 100 quads and has 251 x
    // 101 = 25,351 distinct corners.
    auto vertex = [&](const mVec3& v) {
        const auto key = std::make_tuple(v.x, v.y, v.z);
        auto it = index.find(key);
        if (it != index.end()) {
            return it->second;
        }
        vertices.push_back(v);
        const unsigned short i = static_cast<unsigned short>(vertices.size() - 1);
        index.emplace(key, i);
        return i;
    };
    shape->m_planes.SetSize(static_cast<int>(ordered.size()), mPlane());
    shape->m_triangles.SetSize(static_cast<int>(ordered.size()), eMeshShapeTriangle());
    for (std::size_t t = 0; t < ordered.size(); ++t) {
        eMeshShapeTriangle& record = shape->m_triangles[static_cast<int>(t)];
        record.m_nCorners[0] = vertex(ordered[t].c0);
        record.m_nCorners[1] = vertex(ordered[t].c1);
        record.m_nCorners[2] = vertex(ordered[t].c2);
        // Planes are not shared: triangle t uses plane t, so both arrays have the same length and
        // order.
        record.m_nPlane = static_cast<unsigned short>(t);
        record.m_nFlags = 0x3F;
        shape->m_planes[static_cast<int>(t)] = ordered[t].plane;
    }
    shape->m_vertices.SetSize(static_cast<int>(vertices.size()), V(0, 0, 0));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        shape->m_vertices[static_cast<int>(i)] = vertices[i];
    }
    // Appends rather than replaces, because the large scene calls this once for each of its two
    // shapes and the peer needs the triangles of both.
    out->insert(out->end(), ordered.begin(), ordered.end());
    // Sizes the engine array with the first value as filler and then copies each element, so the
    // vector must not be empty. The root node guarantees at least one node, box and list.
    auto fill = [](auto* array, const auto& values) {
        array->SetSize(static_cast<int>(values.size()), values[0]);
        for (std::size_t i = 0; i < values.size(); ++i) {
            (*array)[static_cast<int>(i)] = values[i];
        }
    };
    fill(&shape->m_nodes, nodes);
    fill(&shape->m_boxes, boxes);
    fill(&shape->m_triLists, lists);
    // The radius is measured from the shape's origin, not from the middle of its vertices.
    // AddStaticModel gives it to a model placed at the identity, so it has to reach the farthest
    // vertex from there.
    float radius = 0.0f;
    for (const mVec3& v : vertices) {
        radius = std::max(radius, std::sqrt(v.Dot(v)));
    }
    shape->m_fBoundingRadius = radius;
}

struct Scene
{
    Scene(int triangles, bool colliders)
    {
        eSurfaceSet::Type();
        InstallModels();
        surface = std::make_unique<bSurface>(nullptr);
        cManager::Add(surface.get());
        surfaceSet = std::make_unique<eSurfaceSet>(nullptr);
        cManager::Add(surfaceSet.get());
        surfaceSet->m_surfaces.SetSize(1, cHandleT<eSurface>(surface.get()));

        // 250 x 200 quads make 100,000 triangles and 25 x 20 make 1,000. Any other request is
        // rounded to one of these two sizes.
        const int columns = triangles >= 100000 ? 250 : 25;
        const int rows = triangles >= 100000 ? 200 : 20;
        terrain = Terrain(columns, rows);
        // Cuts the large terrain after 50,000 triangles, which is exactly its first 100 rows, so
        // each half becomes a model of its own.
        for (std::size_t first = 0; first < terrain.size(); first += kTrianglesPerShape) {
            const std::size_t end = std::min(terrain.size(), first + kTrianglesPerShape);
            AddStaticModel(std::vector<mTriangle>(terrain.begin() + static_cast<long>(first),
                                                  terrain.begin() + static_cast<long>(end)));
        }
        // Half the terrain's width, as 0.4 is half a quad's side: 100 for 250 columns.
        const float halfX = 0.4f * static_cast<float>(columns);
        const float halfY = 0.4f * static_cast<float>(rows);
        // One generator serves the models and then the rays. A scene without colliders skips the
        // models' draws and so gets different rays, which is why peers are compared on the same
        // scene.
        std::mt19937 rng(65);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        if (colliders) {
            ball = std::make_unique<eSphereShape>(nullptr);
            ball->SetRadius(1.0f);
            for (int m = 0; m < 40; ++m) {
                const mVec3 at = V(halfX * 0.9f * unit(rng), halfY * 0.9f * unit(rng), 8.0f + 3.0f * unit(rng));
                bCastModel* model = new bCastModel(nullptr);
                model->m_surface = cHandle(surface.get());
                model->m_localToWorld = mOCS::Identity();
                model->m_localToWorld.origin = at;
                model->m_fRadius = 6.0f;
                for (int i = 0; i < 5; ++i) {
                    // Copying the model's frame keeps its identity axes; only the origin is moved
                    // for each collider.
                    mOCS frame = model->m_localToWorld;
                    frame.origin = V(at.x + 4.0f * unit(rng), at.y + 4.0f * unit(rng), at.z + unit(rng));
                    model->m_colliders.push_back(ball.get());
                    model->m_frames.push_back(frame);
                    // The brute force tests this world-space copy of the collider, so its centre
                    // and radius must match the frame and the shared ball.
                    spheres.push_back(mSphere(frame.origin, 1.0f));
                }
                Place(model);
            }
        }
        // From above the terrain, down at a slant, far enough to cross it.
        for (int r = 0; r < kRays; ++r) {
            // The sideways parts are at most 0.6 against 1 downwards, so a ray drops faster than
            // it drifts. Even the steepest slant from z = 25 meets the lowest ground after about
            // 39 units, well within the length of 300. A ray that starts near the edge can still
            // pass outside the terrain.
            mVec3 dir = V(0.6f * unit(rng), 0.6f * unit(rng), -1.0f);
            dir.Normalize();
            rays.push_back(mRay(V(halfX * unit(rng), halfY * unit(rng), 20.0f + 5.0f * unit(rng)), dir, 300.0f));
        }
    }

    // Models go first, while the world and the templates they point to still exist. The owned
    // objects follow in reverse, so each template is deleted before the mesh it refers to.
    ~Scene()
    {
        for (auto it = geoms.rbegin(); it != geoms.rend(); ++it) {
            delete *it;
        }
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            delete *it;
        }
    }

    // Takes ownership: the geometry must come from new, and the destructor deletes it. It also has
    // to be flagged collidable and linked into the list here for the casts to consider it.
    void Place(eGeom* geom)
    {
        geom->m_pWorld = &world;
        geom->m_nGeomFlags |= eGeom::kGeomCollidable;
        eGeom::AppendToList(world.m_pUnplacedGeom, geom);
        geoms.push_back(geom);
    }

    // Builds the chain a static model needs, from shape to mesh to template to model. The shape is
    // given the mesh as its owner and is not entered in owned, while mesh and template are, in
    // that order, for the destructor.
    void AddStaticModel(const std::vector<mTriangle>& tris)
    {
        eStaticMesh* mesh = new eStaticMesh(nullptr);
        cManager::Add(mesh);
        eMeshShape* shape = new eMeshShape(mesh);
        mesh->m_pCollision = shape;
        FillMesh(shape, tris, &stored);
        eStaticModelTemplate* geomTemplate = new eStaticModelTemplate(nullptr);
        geomTemplate->m_mesh = cHandleT<eStaticMesh>(mesh);
        geomTemplate->m_surfaceSet = cHandle(surfaceSet.get());
        owned.push_back(mesh);
        owned.push_back(geomTemplate);
        eStaticModel* model = new eStaticModel(nullptr);
        model->m_pTemplate = geomTemplate;
        model->m_localToWorld = mOCS::Identity();
        model->m_fRadius = shape->m_fBoundingRadius;
        Place(model);
    }

    // Declared first, so it is destroyed after all the other members.
    eWorld world;
    std::vector<eGeom*> geoms;
    std::vector<cBase*> owned;
    std::unique_ptr<eSphereShape> ball;
    std::unique_ptr<bSurface> surface;
    std::unique_ptr<eSurfaceSet> surfaceSet;
    std::vector<mTriangle> terrain;
    // The terrain's triangles in the order the mesh shapes store them.
    std::vector<mTriangle> stored;
    std::vector<mSphere> spheres;
    std::vector<mRay> rays;
};

// Scenes are kept for the rest of the run, so benchmarks that ask for the same pair share the same
// terrain and rays. Callers fetch the scene before they start the clock, which keeps its
// construction out of the timing.
Scene& GetScene(int triangles, bool colliders)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& scene = scenes[{triangles, colliders}];
    if (!scene) {
        scene = std::make_unique<Scene>(triangles, colliders);
    }
    return *scene;
}

// Both hits and elapsed cover all iterations, so they are divided by the rays of all iterations.
// For example, 1,024 rays in 1.024 ms are 1,000,000 rays per second, and 1 microsecond a ray is
// 0.006 per cent of a frame.
void Report(benchmark::State& state, int hits, std::chrono::steady_clock::duration elapsed)
{
    const double rays = static_cast<double>(state.iterations()) * kRays;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    state.counters["rays/s"] = benchmark::Counter(rays / seconds);
    // One ray's time as a share of a 60 Hz frame.
    state.counters["frame%/ray"] = benchmark::Counter(100.0 * seconds / rays / kFrameSeconds);
    state.counters["hit%"] = benchmark::Counter(100.0 * hits / rays);
}

// A hash of every ray's result (hit or not, distance, point, normal, list and collider, bit for bit), so
// that a change to the walk can show it finds the same hits.
std::string HitHash(Scene& scene)
{
    // This is 32-bit FNV-1a. Each word is fed in lowest byte first, so the byte order of the
    // machine does not matter.
    uint32_t hash = 2166136261u;
    auto mix = [&hash](uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            hash = (hash ^ ((word >> (8 * i)) & 0xFFu)) * 16777619u;
        }
    };
    auto mixFloat = [&mix](float f) {
        uint32_t word;
        // Copies the bits instead of comparing values, so even a change from 0 to -0 alters the
        // hash.
        std::memcpy(&word, &f, sizeof(word));
        mix(word);
    };
    for (const mRay& ray : scene.rays) {
        eRayCast cast(1, ray.origin, ray.dir, ray.length);
        const bool hit = cast.Intersect(&scene.world, nullptr);
        const eRayHit& r = cast.m_result;
        // The result's fields are mixed in after a miss too, so the hash also notices a change in
        // what a missed cast leaves there.
        mix(hit ? 1u : 0u);
        for (float f : {r.t, r.point.x, r.point.y, r.point.z, r.normal.x, r.normal.y, r.normal.z}) {
            mixFloat(f);
        }
        mix(static_cast<uint32_t>(r.subPart));
        mix(static_cast<uint32_t>(r.collider));
    }
    char text[16];
    std::snprintf(text, sizeof(text), "hash %08x", hash);
    return text;
}

// The walk: eRayCast through the world.
void BM_WorldRay(benchmark::State& state)
{
    Scene& scene = GetScene(static_cast<int>(state.range(0)), state.range(1) != 0);
    // Casts every ray once before the clock starts, so hashing adds nothing to the measured time.
    state.SetLabel(HitHash(scene));
    int hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const mRay& ray : scene.rays) {
            // The cast object holds its own result, so each ray gets a new one and its
            // construction is part of the time.
            eRayCast cast(1, ray.origin, ray.dir, ray.length);
            hits += cast.Intersect(&scene.world, nullptr) ? 1 : 0;
            benchmark::DoNotOptimize(cast.m_result.t);
        }
    }
    Report(state, hits, std::chrono::steady_clock::now() - start);
}

// Every triangle and every sphere, nearest front-face hit.
void BM_BruteForceRay(benchmark::State& state)
{
    Scene& scene = GetScene(static_cast<int>(state.range(0)), state.range(1) != 0);
    int hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const mRay& ray : scene.rays) {
            mRayTriHit hit;
            bool any = ray.Intersect(scene.terrain.data(), static_cast<int>(scene.terrain.size()), false, &hit);
            // Starting from the triangle hit, or the ray's full length without one, makes a sphere
            // count only when it is nearer.
            float best = any ? hit.t : ray.length;
            for (const mSphere& sphere : scene.spheres) {
                mRayVolHit h;
                bool inside = false;
                if (ray.Intersect(sphere, &h, &inside) && h.t < best) {
                    best = h.t;
                    any = true;
                }
            }
            hits += any ? 1 : 0;
            benchmark::DoNotOptimize(best);
        }
    }
    Report(state, hits, std::chrono::steady_clock::now() - start);
}

// The last run leaves out the spheres and is the one to set beside the Bullet benchmark, which
// uses the same scene.
BENCHMARK(BM_WorldRay)->Args({1000, 1})->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceRay)->Args({1000, 1})->Args({100000, 1})->Unit(benchmark::kMillisecond);

#if SNOW_HAVE_BULLET

// The same 100,000 triangles in Bullet's bounding-volume triangle mesh, cast with its triangle ray callback
// (back faces filtered, nearest hit kept).
struct BulletMesh
{
    // Gives every triangle three vertices of its own, with no sharing, so the indices simply count
    // up. The index is pushed before its coordinates, while size / 3 is still the number of the
    // vertex about to be added.
    explicit BulletMesh(const std::vector<mTriangle>& tris)
    {
        for (const mTriangle& t : tris) {
            for (const mVec3* v : {&t.c0, &t.c1, &t.c2}) {
                indices.push_back(static_cast<int>(vertices.size() / 3));
                vertices.push_back(v->x);
                vertices.push_back(v->y);
                vertices.push_back(v->z);
            }
        }
        // Bullet keeps these pointers and does not copy the data, so the array is made only once
        // both vectors are complete, and they must not change afterwards.
        array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(tris.size()), indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(vertices.size() / 3), vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    }

    // The order matters on destruction: the shape goes first, then the array it reads, then the
    // vectors behind that array.
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct NearestHit : public btTriangleRaycastCallback
{
    NearestHit(const btVector3& from, const btVector3& to)
        : btTriangleRaycastCallback(from, to, btTriangleRaycastCallback::kF_FilterBackfaces)
    {
    }
    // Bullet takes the returned fraction as the new limit, so later triangles are reported only if
    // they are nearer. Returning 1 instead would let a farther hit replace a nearer one.
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override
    {
        hit = true;
        return fraction;
    }
    bool hit = false;
};

void BM_BulletBvhRay(benchmark::State& state)
{
    Scene& scene = GetScene(100000, false);
    // Static because the library may call this function several times while it settles on an
    // iteration count; the tree is built once, before the clock starts.
    static BulletMesh mesh(scene.stored);
    int hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const mRay& ray : scene.rays) {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            // Bullet wants two end points, so the ray's length is turned into an end with the same
            // reach as in the walk.
            const btVector3 to(ray.origin.x + ray.dir.x * ray.length, ray.origin.y + ray.dir.y * ray.length,
                               ray.origin.z + ray.dir.z * ray.length);
            // A new callback for each ray, since it carries the hit flag and the nearest fraction
            // so far.
            NearestHit callback(from, to);
            mesh.shape->performRaycast(&callback, from, to);
            hits += callback.hit ? 1 : 0;
            benchmark::DoNotOptimize(callback.m_hitFraction);
        }
    }
    Report(state, hits, std::chrono::steady_clock::now() - start);
}

BENCHMARK(BM_BulletBvhRay)->Unit(benchmark::kMicrosecond);

#endif

} // namespace

#pragma once
// Navigation meshes built in code: vertices and triangles in, neighbours found from shared edges and the
// route table filled by a breadth-first search from every triangle, as the data tools make them. Grids of
// squares (two triangles each) stand for walkable floors; side-by-side grids are joined by edge portals.
// Header-only, so that the navigation benchmark builds the same meshes.

#include "core/objects/cManager.h"
#include "engine/world/navigation/eNavMesh.h"

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace navtest {

struct Vert
{
    float x;
    float y;
    float z;
};
using Tri = std::array<int, 3>;

// The neighbour across each edge of every triangle (255 when the edge is a boundary).
inline std::vector<std::array<int, 3>> FindNeighbours(const std::vector<Tri>& tris)
{
    std::vector<std::array<int, 3>> out(tris.size(), {255, 255, 255});
    for (std::size_t i = 0; i < tris.size(); ++i) {
        for (int e = 0; e < 3; ++e) {
            const int a = tris[i][e];
            const int b = tris[i][(e + 1) % 3];
            for (std::size_t j = 0; j < tris.size() && out[i][e] == 255; ++j) {
                if (j == i) {
                    continue;
                }
                for (int f = 0; f < 3; ++f) {
                    if (tris[j][f] == b && tris[j][(f + 1) % 3] == a) {
                        out[i][e] = static_cast<int>(j);
                    }
                }
            }
        }
    }
    return out;
}

// The 2-bit route table: for every pair, the edge of from that starts a shortest route (in triangles) to to.
inline std::vector<unsigned char> BuildRoutes(const std::vector<std::array<int, 3>>& neighbours)
{
    const int t = static_cast<int>(neighbours.size());
    std::vector<unsigned char> table((static_cast<std::size_t>(t) * t + 3) / 4, 0);
    std::vector<int> depth(t);
    for (int to = 0; to < t; ++to) {
        std::fill(depth.begin(), depth.end(), -1);
        std::deque<int> open{to};
        depth[to] = 0;
        while (!open.empty()) {
            const int k = open.front();
            open.pop_front();
            for (int n : neighbours[k]) {
                if (n != 255 && depth[n] < 0) {
                    depth[n] = depth[k] + 1;
                    open.push_back(n);
                }
            }
        }
        for (int from = 0; from < t; ++from) {
            if (from == to || depth[from] < 0) {
                continue;
            }
            for (int e = 0; e < 3; ++e) {
                const int n = neighbours[from][e];
                if (n != 255 && depth[n] == depth[from] - 1) {
                    const std::size_t bit = 2u * static_cast<std::size_t>(from * t + to);
                    table[bit / 8] = static_cast<unsigned char>(table[bit / 8] | ((e + 1) << (bit % 8)));
                    break;
                }
            }
        }
    }
    return table;
}

// Fills a mesh: quantised vertices, triangles with their neighbours and flags, routes and bounds.
inline void Fill(eNavMesh* mesh, const std::vector<Vert>& verts, const std::vector<Tri>& tris, float ox = 0.0f,
                 float oy = 0.0f, float oz = 0.0f, const std::vector<unsigned char>& flags = {})
{
    mesh->m_verts.SetSize(static_cast<int>(verts.size()), eNavVert());
    mVec3 lo(1e30f, 1e30f, 1e30f);
    mVec3 hi(-1e30f, -1e30f, -1e30f);
    for (std::size_t i = 0; i < verts.size(); ++i) {
        eNavVert& v = mesh->m_verts[static_cast<int>(i)];
        v.x = static_cast<short>(std::lround(verts[i].x * 128.0f));
        v.y = static_cast<short>(std::lround(verts[i].y * 128.0f));
        v.z = static_cast<short>(std::lround(verts[i].z * 128.0f));
        const mVec3 p = v.Get();
        lo.Set(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi.Set(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    const auto neighbours = FindNeighbours(tris);
    mesh->m_tris.SetSize(static_cast<int>(tris.size()), eNavTri());
    for (std::size_t i = 0; i < tris.size(); ++i) {
        eNavTri& t = mesh->m_tris[static_cast<int>(i)];
        for (int k = 0; k < 3; ++k) {
            t.verts[k] = static_cast<unsigned char>(tris[i][k]);
            t.neighbours[k] = static_cast<unsigned char>(neighbours[i][k]);
        }
        t.flags = i < flags.size() ? flags[i] : 0;
    }
    const auto routes = BuildRoutes(neighbours);
    mesh->m_routeTable.SetSize(static_cast<int>(routes.size()), 0);
    for (std::size_t i = 0; i < routes.size(); ++i) {
        mesh->m_routeTable[static_cast<int>(i)] = routes[i];
    }
    lo.w = hi.w = 0.0f;
    mesh->m_bounds.min = lo;
    mesh->m_bounds.max = hi;
    mesh->m_origin.Set(ox, oy, oz);
}

// A grid of w x h unit squares at height z, each split along its diagonal from (x, y) to (x + 1, y + 1):
// square (i, j) holds triangles 2 (j w + i) (lower right) and 2 (j w + i) + 1 (upper left). Every corner
// on the outline is solid.
struct Grid
{
    std::vector<Vert> verts;
    std::vector<Tri> tris;
    std::vector<unsigned char> flags;
    int w = 0;
    int h = 0;

    Grid(int w_, int h_, float size = 1.0f, float z = 0.0f) : w(w_), h(h_)
    {
        for (int j = 0; j <= h; ++j) {
            for (int i = 0; i <= w; ++i) {
                verts.push_back({static_cast<float>(i) * size, static_cast<float>(j) * size, z});
            }
        }
        auto at = [this](int i, int j) { return j * (w + 1) + i; };
        auto onOutline = [this](int i, int j) { return i == 0 || j == 0 || i == w || j == h; };
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                const int a = at(i, j);
                const int b = at(i + 1, j);
                const int c = at(i + 1, j + 1);
                const int d = at(i, j + 1);
                tris.push_back({a, b, c}); // edges: bottom, right, diagonal
                tris.push_back({a, c, d}); // edges: diagonal, top, left
                auto solid = [&](std::initializer_list<std::pair<int, int>> corners) {
                    unsigned char f = 0;
                    int k = 0;
                    for (auto [ci, cj] : corners) {
                        if (onOutline(ci, cj)) {
                            f = static_cast<unsigned char>(f | (1 << k));
                        }
                        ++k;
                    }
                    return f;
                };
                flags.push_back(solid({{i, j}, {i + 1, j}, {i + 1, j + 1}}));
                flags.push_back(solid({{i, j}, {i + 1, j + 1}, {i, j + 1}}));
            }
        }
    }
    // The triangle on the lower right of square (i, j), whose edge 2 is the square's right side; the upper
    // left one, whose edge 3 is its left side.
    int Right(int i, int j) const { return 2 * (j * w + i); }
    int Left(int i, int j) const { return 2 * (j * w + i) + 1; }
};

// Grids side by side along x, each joined to the next by edge portals between the facing squares' triangles.
class LinkedGrids
{
public:
    LinkedGrids(int count, int w, int h, float size = 1.0f)
    {
        for (int m = 0; m < count; ++m) {
            meshes.push_back(std::make_unique<eNavMesh>(nullptr));
            cManager::Add(meshes.back().get());
        }
        Grid grid(w, h, size);
        for (int m = 0; m < count; ++m) {
            std::vector<unsigned char> flags = grid.flags;
            eNavMesh* mesh = meshes[m].get();
            std::vector<eNavPortal> portals;
            for (int j = 0; j < h; ++j) {
                if (m + 1 < count) {
                    const int tri = grid.Right(w - 1, j);
                    flags[tri] = static_cast<unsigned char>(flags[tri] | 0x20); // edge 2 linked
                    portals.push_back(Portal(meshes[m + 1].get(), 2, tri, grid.Left(0, j)));
                }
                if (m > 0) {
                    const int tri = grid.Left(0, j);
                    flags[tri] = static_cast<unsigned char>(flags[tri] | 0x40); // edge 3 linked
                    portals.push_back(Portal(meshes[m - 1].get(), 3, tri, grid.Right(w - 1, j)));
                }
            }
            Fill(mesh, grid.verts, grid.tris, static_cast<float>(m * w) * size, 0.0f, 0.0f, flags);
            mesh->m_portals.SetSize(static_cast<int>(portals.size()), eNavPortal());
            for (std::size_t i = 0; i < portals.size(); ++i) {
                mesh->m_portals[static_cast<int>(i)] = portals[i];
            }
        }
    }
    ~LinkedGrids()
    {
        for (auto& mesh : meshes) {
            mesh->Activate(false);
        }
    }
    void ActivateAll()
    {
        for (auto& mesh : meshes) {
            mesh->Activate(true);
        }
    }
    static eNavPortal Portal(const eNavMesh* to, int edge, int tri, int linkedTri)
    {
        eNavPortal p;
        p.m_mesh = cHandleT<eNavMesh>(to);
        p.m_nEdge = static_cast<unsigned char>(edge);
        p.m_nTri = static_cast<unsigned char>(tri);
        p.m_nLinkedTri = static_cast<unsigned char>(linkedTri);
        return p;
    }

    std::vector<std::unique_ptr<eNavMesh>> meshes;
};

} // namespace navtest

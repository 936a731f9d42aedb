// Navigation: the active navigation meshes with one query each (the mesh found under its first triangle's middle),
// each path with a walk along it (the mesh under its start, the steering toward its end, how far a walk there
// gets), and the points.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/navigation/ePoint.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Queries stand this far above the floor they look for.
constexpr float kQueryHeight = 0.5f;

class Navigation : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_parts.clear();
        std::vector<std::string> meshes;
        content.ForEach<eNavMesh>([&meshes](const eNavMesh& mesh) {
            // The middle of a triangle lies on no edge, where a search could fall either way.
            eNavMeshPos pos;
            bool found = false;
            if (mesh.GetTriCount() > 0) {
                const eNavTri& tri = mesh.m_tris[0];
                mVec3 middle(0.0f, 0.0f, 0.0f);
                for (const unsigned char corner : tri.verts) {
                    if (corner < mesh.m_verts.GetSize()) {
                        middle.AddScaled(mesh.m_verts[corner].Get(), 1.0f / 3.0f);
                    }
                }
                middle.AddScaled(mesh.m_origin, 1.0f);
                middle.z += kQueryHeight;
                pos.m_point = middle;
                found = eNavMesh::FindNavMeshFromPoint(&pos);
            }
            meshes.push_back(SnowvaleQuoted(&mesh) + " " + SnowvaleCount(mesh.GetTriCount(), "triangle") + ", " +
                             SnowvaleCount(mesh.m_portals.GetSize(), "portal") + (mesh.IsActive() ? "" : ", inactive") +
                             ", its first triangle on " +
                             (found ? SnowvaleQuoted(pos.m_mesh.Get()) : std::string("no mesh")));
        });
        if (!meshes.empty()) {
            m_parts.push_back(std::to_string(eNavMesh::s_nActiveNavMeshes) + " of " +
                              SnowvaleCount(static_cast<int>(meshes.size()), "mesh", "meshes") + " active (" +
                              SnowvaleJoin(meshes) + ")");
        }
        content.ForEach<ePath>([this](const ePath& path) { m_parts.push_back(Walk(path)); });
        std::vector<std::string> points;
        content.ForEach<ePoint>([&points](const ePoint& point) {
            const mVec3& p = point.GetFrame().origin;
            points.push_back(SnowvaleQuoted(&point) + SnowvaleFormat(" at (%.2f, %.2f, %.2f)", p.x, p.y, p.z));
        });
        if (!points.empty()) {
            m_parts.push_back((points.size() == 1 ? "point " : "points ") + SnowvaleJoin(points));
        }
        return !m_parts.empty();
    }

    void Report(int) override
    {
        std::string line;
        for (const std::string& part : m_parts) {
            line += (line.empty() ? "" : "; ") + part;
        }
        std::printf("  navigation: %s\n", line.c_str());
    }

private:
    // The path's shape, then from its start, the steering toward its end and a walk there.
    static std::string Walk(const ePath& path)
    {
        // Positions along a path count its points: 0 is the first, the point count less 1 the last.
        const float last = static_cast<float>(path.GetPointCount() - 1);
        mVec3 start(0.0f, 0.0f, 0.0f);
        mVec3 end(0.0f, 0.0f, 0.0f);
        mVec3 middle(0.0f, 0.0f, 0.0f);
        path.GetPosAt(0.0f, &start);
        path.GetPosAt(last, &end);
        path.GetPosAt(last * 0.5f, &middle);
        std::string text =
            SnowvaleFormat("path %s %d points, %.1f units, middle (%.2f, %.2f)", SnowvaleQuoted(&path).c_str(),
                           path.GetPointCount(), path.GetLength(), middle.x, middle.y);
        start.z += kQueryHeight;
        eNavMeshPos pos;
        pos.m_point = start;
        if (!eNavMesh::FindNavMeshFromPoint(&pos) || !eNavMesh::ClampToClosest(&pos)) {
            return text + ", its start on no mesh";
        }
        const std::string startMesh = SnowvaleQuoted(pos.m_mesh.Get());
        eNavMeshPos goal;
        goal.m_point = end;
        eNavMesh::ClampToClosest(&goal);
        mVec3 direction(0.0f, 0.0f, 0.0f);
        const bool steered = eNavMesh::FindPath(&direction, &pos, &goal, 5, 0.25f);
        const bool shortOf = eNavMesh::ClampMovement(&pos, &goal.m_point, 0.0f, false);
        return text + SnowvaleFormat(": start on %s, steering (%.2f, %.2f)%s, walked to (%.2f, %.2f) on %s%s",
                                     startMesh.c_str(), direction.x, direction.y, steered ? "" : " (no path)",
                                     pos.m_point.x, pos.m_point.y, SnowvaleQuoted(pos.m_mesh.Get()).c_str(),
                                     shortOf ? " (cut short)" : "");
    }

    std::vector<std::string> m_parts;
};

} // namespace

SnowvaleKind& SnowvaleNavigation()
{
    static Navigation s_kind;
    return s_kind;
}

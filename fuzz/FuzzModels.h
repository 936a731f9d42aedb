#pragma once
// Models the controller fuzz targets build their entities on.

#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "math/mOCS.h"

#include <cstdint>
#include <cstdlib>

// A model template over a one-node mesh holding one sphere of radius 0.5 named shape, both in the
// manager under GUIDs (high, 1) and (high, 2); the caller adds any physics and resets it.
inline eDynamicModelTemplate* FuzzSphereModel(uint32_t high, const char* shape)
{
    auto* mesh = new eDynamicMesh(nullptr);
    mesh->SetGUID(cGUID(high, 1));
    if (!cManager::Add(mesh)) {
        std::abort();
    }
    mesh->m_fRadius = 1.0f;
    mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
    mesh->m_nodes[0].m_localFrame = mOCS::Identity();
    mesh->m_nodes[0].m_nParent = -1;
    mesh->m_collisionShapes.SetSize(1);
    auto* ball = new eSphereShape(mesh);
    ball->m_name.SetText(shape);
    ball->SetRadius(0.5f);
    ball->m_localFrame = mOCS::Identity();
    mesh->m_collisionShapes[0] = ball;
    auto* model = new eDynamicModelTemplate(nullptr);
    model->SetGUID(cGUID(high, 2));
    if (!cManager::Add(model)) {
        std::abort();
    }
    model->m_mesh = cHandleT<eDynamicMesh>(mesh);
    return model;
}

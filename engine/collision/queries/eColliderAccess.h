#pragma once
// How the collision walks and mover handlers reach the colliders of dynamic models. The model module builds on
// this one, so it installs its model class and three accessors here; until it does, no geometry is walked as
// a dynamic model.

class cType;
class eGeom;
class eShape;
class mOCS;

class eColliderAccess
{
public:
    // The exact class whose instances are walked as dynamic models; null: none.
    static const cType* s_pModelType;
    // How many colliders the model's mesh gives; 0 when its template, mesh or shapes are missing.
    static int (*s_pGetColliderCount)(const eGeom* model);
    // The shape of collider i (0 <= i < count); may be null.
    static const eShape* (*s_pGetCollider)(const eGeom* model, int index);
    // The current world frame of collider i.
    static void (*s_pGetColliderToWorld)(const eGeom* model, int index, mOCS* frame);

    // Whether the geometry is exactly of the installed model class, with every accessor installed.
    static bool IsModel(const eGeom* geom);
};

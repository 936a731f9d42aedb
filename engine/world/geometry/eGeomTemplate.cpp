/*
 * Turns a shared template into a live geometry: the template names the class, the class's creation
 * function builds the object, and Reset prepares it on every successful call.
 */
#include "engine/world/geometry/eGeomTemplate.h"

#include "core/files/cReadBlock.h"
#include "engine/world/geometry/eGeom.h"

SNOW_DEFINE_ABSTRACT_TYPE(eGeomTemplate, cObject, 32, "GeomTemplates", "gt", 0x05)

eGeomTemplate::eGeomTemplate(cBase* owner) : cObject(owner) {}

bool eGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<cObject>(this, pool, 1) && block.Finish();
}

void eGeomTemplate::CreateAndResetInstance(cMemPool* pool, cBase* owner, const eGeomTemplate* geomTemplate,
                                           eGeom** instance)
{
    if (geomTemplate == nullptr) {
        delete *instance;
        *instance = nullptr;
        return;
    }
    // Templates are compared by address, so an instance made from another template is replaced
    // even when both name the same class.
    if (*instance == nullptr || (*instance)->m_pTemplate != geomTemplate) {
        delete *instance;
        *instance = nullptr;
        const cType* type = geomTemplate->GetInstanceType();
        cBase* created = (type != nullptr && type->GetNewFunc() != nullptr) ? type->GetNewFunc()(pool, owner) : nullptr;
        eGeom* geom = dcast<eGeom*>(created);
        if (geom == nullptr) {
            // Nothing to reset, and no instance to hold the template.
            delete created;
            return;
        }
        // Set before the Reset below, so the instance already has its template then, and the next
        // call recognises it and keeps it.
        geom->m_pTemplate = const_cast<eGeomTemplate*>(geomTemplate);
        *instance = geom;
    }
    (*instance)->Reset(pool, true);
}

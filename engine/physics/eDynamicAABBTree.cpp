/*
 * Instantiates the tree templates for rigid bodies here, matching the header's extern
 * declarations.
 */
#include "engine/physics/eDynamicAABBTree.h"

#include "engine/physics/eRigidBodyState.h"

template class eDynamicAABBTreeNode<eRigidBodyState>;
template class eDynamicAABBTreeAllocator<eRigidBodyState>;
template class eDynamicAABBTree<eRigidBodyState>;

/*
 * Explicitly instantiates the AABB tree, its node and its allocator for eRigidBodyState.
 */
#include "engine/physics/bodies/eDynamicAABBTree.h"

#include "engine/physics/bodies/eRigidBodyState.h"

template class eDynamicAABBTreeNode<eRigidBodyState>;
template class eDynamicAABBTreeAllocator<eRigidBodyState>;
template class eDynamicAABBTree<eRigidBodyState>;

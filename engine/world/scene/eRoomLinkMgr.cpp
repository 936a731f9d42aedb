/*
 * Keeps a fixed stock of link records for filing geometry and volumes in rooms, allocated once as
 * one array. Free records hang in a ring of their own: Take unhooks one for the caller to file,
 * and Release pulls it out of both its rings and puts it back. The stock does not grow, so it can
 * run out. The shared manager pointers are null until Initialize has run.
 */
#include "engine/world/scene/eRoomLinkMgr.h"

#include "core/memory/cMemPool.h"
#include "platform/os/OSControl.h"

#include <cstring>

namespace {

// Allocator flags of both pools: MEM1.
constexpr unsigned int kPoolFlags = cMemAllocator::kFlagMem1Hint | cMemAllocator::kFlagMem1;

} // namespace

template <class T>
eRoomLinkMgrT<T>::eRoomLinkMgrT(cMemPool* pool, int count) : m_pLinks(nullptr), m_pFree(nullptr), m_nCount(0)
{
    const unsigned int bytes = static_cast<unsigned int>(sizeof(Link)) * static_cast<unsigned int>(count);
    m_pLinks = static_cast<Link*>(cPoolNew(pool, bytes, alignof(Link), "eRoomLinkMgr", 0));
    // Without memory the free ring stays empty and the count 0, so Take yields null just as it
    // does when the stock is used up.
    if (m_pLinks == nullptr) {
        return;
    }
    std::memset(static_cast<void*>(m_pLinks), 0, bytes);
    m_nCount = count;
    for (int i = 0; i < count; ++i) {
        Link::RoomRing::Append(m_pFree, &m_pLinks[i]);
    }
}

template <class T> eRoomLinkMgrT<T>::~eRoomLinkMgrT()
{
    cPoolDelete(m_pLinks);
}

template <class T> typename eRoomLinkMgrT<T>::Link* eRoomLinkMgrT<T>::Take()
{
    Link* link = m_pFree;
    if (link != nullptr) {
        Link::RoomRing::Remove(m_pFree, link);
    }
    return link;
}

// The record must already be out of its rings: clearing wipes its links, and the free ring then
// reuses the room ring links.
template <class T> void eRoomLinkMgrT<T>::Return(Link* link)
{
    std::memset(static_cast<void*>(link), 0, sizeof(Link));
    Link::RoomRing::Append(m_pFree, link);
}

template <class T> void eRoomLinkMgrT<T>::Release(Link* link, Link*& roomHead, Link*& objectHead)
{
    Link::ObjectRing::Remove(objectHead, link);
    Link::RoomRing::Remove(roomHead, link);
    Return(link);
}

template <class T> int eRoomLinkMgrT<T>::GetFreeCount() const
{
    int n = 0;
    typename Link::RoomRing::Walk walk(m_pFree);
    while (walk.Next() != nullptr) {
        ++n;
    }
    return n;
}

template class eRoomLinkMgrT<eGeom>;
template class eRoomLinkMgrT<eVolume>;

eRoomGeomLinkMgr* eRoomGeomLinkMgr::s_pLinkMgr = nullptr;
cMemPool* eRoomGeomLinkMgr::s_linkPool = nullptr;
eRoomVolumeLinkMgr* eRoomVolumeLinkMgr::s_pLinkMgr = nullptr;
cMemPool* eRoomVolumeLinkMgr::s_linkPool = nullptr;

eRoomGeomLinkMgr::eRoomGeomLinkMgr() : eRoomLinkMgrT<eGeom>(s_linkPool, kLinkCount) {}

eRoomVolumeLinkMgr::eRoomVolumeLinkMgr() : eRoomLinkMgrT<eVolume>(s_linkPool, kLinkCount) {}

void eRoomGeomLinkMgr::Initialize()
{
    if (s_pLinkMgr != nullptr) {
        return;
    }
    // Records hold four more pointers than on the console, which the budget factor pays for.
    static cStaticMemPool s_pool("GeomLinkManager",
                                 kPoolBytes * static_cast<unsigned int>(platform::os::kMemoryBudgetFactor), kPoolFlags);
    // Must be set before the manager below is constructed, since its constructor allocates from
    // this pool. Built after the pool, the manager is also destroyed before it, while its array
    // can still be freed.
    s_linkPool = &s_pool;
    static eRoomGeomLinkMgr s_roomGeomLinkMgr;
    s_pLinkMgr = &s_roomGeomLinkMgr;
}

void eRoomVolumeLinkMgr::Initialize()
{
    if (s_pLinkMgr != nullptr) {
        return;
    }
    static cStaticMemPool s_pool("VolumeLinkManager",
                                 kPoolBytes * static_cast<unsigned int>(platform::os::kMemoryBudgetFactor), kPoolFlags);
    s_linkPool = &s_pool;
    static eRoomVolumeLinkMgr s_roomVolumeLinkMgr;
    s_pLinkMgr = &s_roomVolumeLinkMgr;
}

#pragma once
// The game layer's type registry: one table row per serialisable class of the game layer (its id,
// parent, data directory, file extension, flags and, once the class is built, its creation
// function), the registration of the rows with the core's type table, and the game's network
// message types.

#include "core/objects/cBase.h"
#include "net/messages/nwMsgType.h"

// One class of the game layer as it is registered.
struct gcGameTypeRow
{
    unsigned short id;
    // The parent's type id: a row of this table, or a core or engine class.
    unsigned short parentId;
    // Null: the parent's (inherited when registered).
    const char* dataDirectory;
    const char* fileExtension;
    // 0: the parent's.
    unsigned int flags;
    // Never created by itself: registered without a creation function whatever its class gives.
    bool bAbstract;
    // The class's GetNewFunc, for the classes built so far; null for the others, whose records
    // then have no creation function (data naming them is skipped).
    cNewFunc (*getNewFunc)();
    const char* className;
};

// One game message type as it is registered with the network layer.
struct gcGameMessageRow
{
    unsigned char id;
    unsigned char flag;
    const char* className;
    // Builds a default message in a receiving connection's buffer; null for a type that has no class yet.
    nwMsgType::NewFunc newFunc;
    // The side that may send it, as the class states it.
    nwMsgType::nwSender sender;
};

class gcGameTypes
{
public:
    static constexpr int kNumTypes = 389;
    static constexpr int kNumMessageTypes = 26;
    // The flags the registry gives.
    static constexpr unsigned int kFlagExternal = 0x01;
    static constexpr unsigned int kFlagGroup = 0x08;
    static constexpr unsigned int kFlagValue = 0x80;

    // Registers the class of id (and first its parent chain) unless it is registered already, and
    // returns its record; null when id is not a class of the game layer.
    static const cType* Register(unsigned int id);
    // Registers every class of the table, then the message types; later calls change nothing.
    static void RegisterAll();

    // The row of id; null when id is not a class of the game layer.
    static const gcGameTypeRow* GetRow(unsigned int id);
    // The table, in registration order.
    static const gcGameTypeRow* GetRows() { return s_rows; }
    // The record registered for row index i (null before it is registered).
    static const cType* GetRecord(int i) { return i >= 0 && i < kNumTypes ? s_records[i] : nullptr; }

    static const gcGameMessageRow* GetMessageRows() { return s_messageRows; }
    // The network record of message row i (null before the message types are registered).
    static const nwMsgType* GetMessageType(int i)
    {
        return i >= 0 && i < kNumMessageTypes ? s_messageTypes[i] : nullptr;
    }

private:
    static const cType* GetParentType(unsigned int parentId);

    static const gcGameTypeRow s_rows[kNumTypes];
    static const cType* s_records[kNumTypes];
    static const gcGameMessageRow s_messageRows[kNumMessageTypes];
    static const nwMsgType* s_messageTypes[kNumMessageTypes];
};

// Stands for a class of the game layer that is not built yet: its record, from its row. A group
// of such a class manages this record until the class itself replaces it.
template <unsigned int Id> struct gcGameTypeRecord
{
    static const cType* Type() { return gcGameTypes::Register(Id); }
};

// The type record's members every game-layer class has: its row's record, whichever registers first.
#define GC_DEFINE_GAME_TYPE_RECORD(Class, id)                                                                          \
    static_assert((id) > 1 && (id) < cType::kMaxTypes, "type ids are 2 to 749");                                       \
    const cType* Class::s_pType = nullptr;                                                                             \
    const cType* Class::Type()                                                                                         \
    {                                                                                                                  \
        if (s_pType == nullptr) {                                                                                      \
            s_pType = gcGameTypes::Register(id);                                                                       \
        }                                                                                                              \
        return s_pType;                                                                                                \
    }                                                                                                                  \
    const cType* Class::GetType() const                                                                                \
    {                                                                                                                  \
        return Type();                                                                                                 \
    }

// The type members of a game-layer class (see SNOW_TYPE), registered through the class's row so
// that the class and the registry give one record whichever registers first:
//     GC_DEFINE_GAME_TYPE(gcConfiguration, 440)
#define GC_DEFINE_GAME_TYPE(Class, id)                                                                                 \
    GC_DEFINE_GAME_TYPE_RECORD(Class, id)                                                                              \
    cNewFunc Class::GetNewFunc()                                                                                       \
    {                                                                                                                  \
        return &Class::New;                                                                                            \
    }                                                                                                                  \
    cBase* Class::New(cMemPool* pool, cBase* owner)                                                                    \
    {                                                                                                                  \
        return cNewObject<Class>(pool, owner);                                                                         \
    }

// The same for a class that is never created by itself (no creation function):
//     GC_DEFINE_ABSTRACT_GAME_TYPE(gcEntityController, 153)
#define GC_DEFINE_ABSTRACT_GAME_TYPE(Class, id)                                                                        \
    GC_DEFINE_GAME_TYPE_RECORD(Class, id)                                                                              \
    cNewFunc Class::GetNewFunc()                                                                                       \
    {                                                                                                                  \
        return nullptr;                                                                                                \
    }                                                                                                                  \
    cBase* Class::New(cMemPool*, cBase*)                                                                               \
    {                                                                                                                  \
        return nullptr;                                                                                                \
    }

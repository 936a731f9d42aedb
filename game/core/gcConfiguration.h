#pragma once
// The configuration root: the platform's one data object that holds a configuration for each layer
// of the program (core, engine, network and game), read at start-up.

#include "core/objects/cObject.h"

// Named after the platform, GUID 1:1; owns its four children.
class gcConfiguration : public cObject
{
    SNOW_TYPE(gcConfiguration)
public:
    enum eChild
    {
        kCore = 0,
        kEngine = 1,
        kNetwork = 2,
        kGame = 3,
        kNumChildren = 4,
    };

    // Becomes the current root, takes the platform's name and the GUID 1:1, and creates the four
    // children with their defaults in the pool that holds it.
    explicit gcConfiguration(cBase* owner);
    // Destroys the children, the game configuration first; stops being the current root.
    ~gcConfiguration() override;

    // Destroys the current root and makes a new one, with default children, in the global pool;
    // null when it cannot be allocated.
    static gcConfiguration* Create();
    // Create, then loads the new root from its data file. On failure the root stays, with its
    // platform-subdirectory flag set, and the result is false.
    static bool LoadPlatform();

    // cBase: block version 1: the object part, then the four children as nested objects (a child that
    // fails fails the read; the children after it are read all the same; a record outside its slot's
    // configuration family is skipped unmade), then Reset. A root that was the current one stays
    // current, with its children the live configurations.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: replaces a missing child or one of another class than expected by a new one of the
    // expected class, in pool; then resets every child.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: the object part and copies of the source's children (each root owns its own).
    void AssignCopy(const cBase* source) override;

    // The expected classes of the core, engine and network children, registered on first use.
    static const cType* GetCoreConfigType();
    static const cType* GetEngineConfigType();
    static const cType* GetNetworkConfigType();
    // The expected class of child i.
    static const cType* GetChildType(int i);
    // The platform's name of the root: "pc", "gc", ... by platform id; empty for another id.
    static const char* GetPlatformRootName(int platform);

    // Child i (see eChild); null when absent or i is out of range.
    cBase* GetChild(int i) const { return i >= 0 && i < kNumChildren ? m_children[i] : nullptr; }

    // The current root.
    static gcConfiguration* s_pInstance;

private:
    // Deletes child i.
    void DeleteChild(int i);
    // A new child i of the expected class in pool, owned by this root; null when it cannot be made.
    cBase* NewChild(int i, cMemPool* pool);
    // Makes the children the live configuration records.
    void MakeChildrenLive();

    cBase* m_children[kNumChildren];
};

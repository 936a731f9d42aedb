#pragma once
// Root of every object that carries a name.

#include "core/objects/cBase.h"
#include "core/objects/cName.h"

// A cBase with a name, read from its own block; derived classes hear of name changes.
class cNamed : public cBase
{
    SNOW_TYPE(cNamed)
public:
    explicit cNamed(cBase* owner = nullptr) : cBase(owner) {}
    // Copies the name only.
    cNamed& operator=(const cNamed& other)
    {
        m_name = other.m_name;
        return *this;
    }

    // cBase: reads block version 1 (the name record), then tells OnNameChanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: copies the name of a cNamed source without telling OnNameChanged.
    void AssignCopy(const cBase* source) override;
    // Told after the name was read or generated.
    virtual void OnNameChanged();

    const cName& GetName() const { return m_name; }
    // Renames the object to text, taken literally, without telling OnNameChanged.
    void SetName(const char* text) { m_name.SetText(text); }
    // Makes a fresh name from base: trailing digits dropped, at most 17 characters kept, two random
    // digits appended; then tells OnNameChanged.
    void GenerateName(const char* base);

private:
    cName m_name;
};

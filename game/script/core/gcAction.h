#pragma once
// Script statements: expressions that do something and chain into statement lists.

#include "game/script/core/gcExpression.h"

#include <cstdint>

// A statement. Its link word holds the next statement's address with two flag bits in the low
// bits (statements are at least 4-byte aligned): bit 0 disables the statement, bit 1 is kept for
// the data and means nothing to the interpreter. Relinking keeps both bits; assignment copies only
// them.
class gcAction : public gcExpression
{
    SNOW_TYPE(gcAction)
public:
    static constexpr std::uintptr_t kDisabled = 0x1;
    static constexpr std::uintptr_t kFlag1 = 0x2;
    static constexpr std::uintptr_t kFlagMask = kDisabled | kFlag1;

    // No next statement, enabled.
    explicit gcAction(cBase* owner) : gcExpression(owner), m_link(0) {}
    gcAction(const gcAction&) = delete;
    // Copies the two flag bits; the link stays.
    gcAction& operator=(const gcAction& other)
    {
        m_link = (m_link & ~kFlagMask) | (other.m_link & kFlagMask);
        return *this;
    }

    // cBase: block version 3 around the expression block, then the disabled byte.
    bool Read(cFile& file, cMemPool* pool) override;
    ~gcAction() override;
    // gcExpression: a statement that did its work yields 1.0.
    float Evaluate() const override;
    // gcExpression: the link without its flag bits.
    gcExpression* GetNext() const override { return reinterpret_cast<gcExpression*>(m_link & ~kFlagMask); }
    // gcExpression: links next, keeping both flag bits.
    void SetNext(gcExpression* next) override
    {
        m_link = reinterpret_cast<std::uintptr_t>(next) | (m_link & kFlagMask);
    }

    // Whether runners of statement lists pass over this statement.
    bool IsDisabled() const { return (m_link & kDisabled) != 0; }
    // The flag bits of the link word.
    std::uintptr_t GetLinkFlags() const { return m_link & kFlagMask; }
    // Sets the flag bits, keeping the link (for statements built by code).
    void SetLinkFlags(std::uintptr_t flags) { m_link = (m_link & ~kFlagMask) | (flags & kFlagMask); }

private:
    std::uintptr_t m_link;
};

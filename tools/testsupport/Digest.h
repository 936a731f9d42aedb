#pragma once
// A 64-bit FNV-1a digest: tests that check long runs of results bit for bit keep them as one expected number.

#include <cstddef>
#include <cstdint>

namespace snowtools {

class Digest
{
public:
    void Add(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_value = (m_value ^ p[i]) * 0x100000001B3ull;
        }
    }
    void Add(float v) { Add(&v, sizeof v); }
    void Add(std::uint32_t v) { Add(&v, sizeof v); }
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 0xCBF29CE484222325ull;
};

} // namespace snowtools

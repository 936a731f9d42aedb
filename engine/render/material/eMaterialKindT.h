#pragma once
// What the concrete material kinds share, written once: the empty platform block that ends every kind's data,
// the copy from another object of the same kind, and, for kinds whose texture 0 an owned generator may animate,
// the mode and the generator with their deletion, copy, reading and visiting; for kinds that hold their
// generators by value, the generators with their construction, copy, reading and visiting. Self is the concrete
// kind, Base its registered parent; the mixins register no type of their own.

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/texture/eTexCoordGen.h"

#include <cstddef>
#include <type_traits>
#include <utility>

template <class Self, class Base> class eMaterialKindT : public Base
{
public:
    using Base::Base;
    // The platform data, after whatever the kind released first.
    ~eMaterialKindT() override { PlatformFree(); }

    // cBase: Self's operator= from another object of Self's kind; any other source is ignored.
    void AssignCopy(const cBase* source) override
    {
        if (const Self* other = dcast<const Self*>(source)) {
            static_cast<Self&>(*this) = *other;
        }
    }

    // The platform block; nothing on this console. A kind whose platform block means more declares its own
    // PlatformRead, which ReadKind calls instead.
    bool PlatformRead(cFile& file, cMemPool* pool)
    {
        return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
    }
    void CreateData() {}
    void PlatformFree() {}

protected:
    // A block of exactly the given version: the parent's block, the first `textures` texture handles, what
    // extra(block) reads, then the platform block. False (the file after the block) when any part fails.
    template <class F> bool ReadKind(cFile& file, cMemPool* pool, unsigned int version, int textures, F extra)
    {
        return eReadMaterialBlock(file, version, [&](cReadBlock& block) {
            if (!Base::Read(file, pool)) {
                return false;
            }
            for (int i = 0; i < textures; ++i) {
                this->m_textures[i].Read(block, pool);
            }
            Self& self = static_cast<Self&>(*this);
            if (!extra(block) || !self.PlatformRead(file, pool)) {
                return false;
            }
            self.CreateData();
            return true;
        });
    }
    bool ReadKind(cFile& file, cMemPool* pool, unsigned int version, int textures)
    {
        return ReadKind(file, pool, version, textures, [](cReadBlock&) { return true; });
    }
};

template <class Self, class Base> class eTexCoordGenKindT : public eMaterialKindT<Self, Base>
{
public:
    // Mode 0, no generator.
    explicit eTexCoordGenKindT(cBase* owner)
        : eMaterialKindT<Self, Base>(owner), m_nTexCoordMode(0), m_pTexCoordGen(nullptr)
    {
    }
    // The generator goes before the platform data.
    ~eTexCoordGenKindT() override
    {
        delete m_pTexCoordGen;
        m_pTexCoordGen = nullptr;
    }
    // The parent part, the mode, then the generator replaced by a copy of the source's made in this object's
    // pool (none when it has none).
    eTexCoordGenKindT& operator=(const eTexCoordGenKindT& other)
    {
        if (this != &other) {
            Base::operator=(other);
            m_nTexCoordMode = other.m_nTexCoordMode;
            eReplaceTexCoordGen(this, other.m_pTexCoordGen, &m_pTexCoordGen);
        }
        return *this;
    }

    // cBase: the parent's references, then the generator.
    void VisitReferences(unsigned int flags, cBase* referrer, cBase::VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        Base::VisitReferences(flags, referrer, visit, context, mode);
        if (m_pTexCoordGen != nullptr) {
            m_pTexCoordGen->VisitReferences(flags, this, visit, context, mode);
        }
    }

    // The mode texture 0 is drawn with: mode 1 without a generator draws as mode 0.
    unsigned int GetTexCoordMode() const { return eEffectiveTexCoordMode(m_nTexCoordMode, m_pTexCoordGen); }

    // Fields, in order, after the parent's.
    // 1: through the generator; other values as the kind defines them, else stored coordinates.
    unsigned int m_nTexCoordMode;
    eTexCoordGen* m_pTexCoordGen;

protected:
    // A block of the given version: the parent's block, texture 0, the mode, the generator as a typed object
    // (71, or -1 for none), the platform block.
    bool ReadTexCoordGenKind(cFile& file, cMemPool* pool, unsigned int version)
    {
        return this->ReadKind(file, pool, version, 1, [&](cReadBlock& block) {
            if (!block.Read(m_nTexCoordMode)) {
                return false;
            }
            // A generator block the generator refuses leaves it with its defaults; the material reads on.
            block.ReadBase(pool, this, m_pTexCoordGen);
            return true;
        });
    }
};

// For kinds that hold N generators by value: each is read as a plain generator block (no type id) after the
// kind's textures.
template <class Self, class Base, int N> class eTexCoordGenByValueKindT : public eMaterialKindT<Self, Base>
{
public:
    // Every generator at its defaults, owned by this object.
    explicit eTexCoordGenByValueKindT(cBase* owner) : eTexCoordGenByValueKindT(owner, std::make_index_sequence<N>()) {}
    // The parent part, then each generator field by field (each keeps this object as its owner).
    eTexCoordGenByValueKindT& operator=(const eTexCoordGenByValueKindT& other)
    {
        Base::operator=(other);
        for (int i = 0; i < N; ++i) {
            Generators(*this)[i] = Generators(other)[i];
        }
        return *this;
    }

    // cBase: the parent's references, then each generator.
    void VisitReferences(unsigned int flags, cBase* referrer, cBase::VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        Base::VisitReferences(flags, referrer, visit, context, mode);
        for (int i = 0; i < N; ++i) {
            Generators(*this)[i].VisitReferences(flags, this, visit, context, mode);
        }
    }

    // Fields, in order, after the parent's: one generator, or an array of N.
    std::conditional_t<N == 1, eTexCoordGen, eTexCoordGen[N]> m_texCoordGen;

protected:
    // A block of exactly the given version: the parent's block, the first `textures` texture handles, each
    // generator's block, what extra(block) reads, then the platform block.
    template <class F>
    bool ReadTexCoordGenByValueKind(cFile& file, cMemPool* pool, unsigned int version, int textures, F extra)
    {
        return this->ReadKind(file, pool, version, textures, [&](cReadBlock& block) {
            // A generator block the generator refuses leaves it as it was; the material reads on.
            for (int i = 0; i < N; ++i) {
                Generators(*this)[i].Read(file, pool);
            }
            return extra(block);
        });
    }

private:
    template <std::size_t... I>
    eTexCoordGenByValueKindT(cBase* owner, std::index_sequence<I...>)
        : eMaterialKindT<Self, Base>(owner), m_texCoordGen{((void)I, eTexCoordGen(this))...}
    {
    }

    // The first of the generators of self (this object or another of the kind, const or not).
    template <class T> static auto* Generators(T& self)
    {
        if constexpr (N == 1) {
            return &self.m_texCoordGen;
        } else {
            return &self.m_texCoordGen[0];
        }
    }
};

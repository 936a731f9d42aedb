#pragma once
// Owning pointer to a polymorphic object; deletes it through its virtual destructor.

#include <functional>

// Sole owner of one object: moves but never copies, ordered by address.
template <typename T> class cPtr
{
public:
    cPtr() : m_p(nullptr) {}
    explicit cPtr(T* p) : m_p(p) {}
    cPtr(cPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    cPtr& operator=(cPtr&& other) noexcept
    {
        if (this != &other) {
            delete m_p;
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }
    cPtr(const cPtr&) = delete;
    cPtr& operator=(const cPtr&) = delete;
    ~cPtr() { delete m_p; }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }

    friend bool operator<(const cPtr& a, const cPtr& b) { return std::less<T*>()(a.m_p, b.m_p); }

private:
    T* m_p;
};

#pragma once
// The work a script object tree may need at worst, so that a harness runs only what it can afford: loops
// multiply what they hold by the passes they may make, and some objects cost more than one evaluation (calls,
// whose callee the reference visit does not reach).

#include "core/objects/cBase.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// How many times holder may run what it holds (1 for most objects).
using FuzzScriptPasses = double (*)(const cBase* holder);
// What evaluating object costs besides what it holds (1 for most objects).
using FuzzScriptCost = double (*)(const cBase* object);

// Weights by object: an open-addressed table kept across calls and emptied through the slots it used, so that
// weighing an input's tree allocates nothing once the table has grown to the largest tree seen.
class FuzzScriptWeights
{
public:
    static FuzzScriptWeights& Shared()
    {
        static FuzzScriptWeights s_weights;
        return s_weights;
    }

    // The weight stored for key, or null.
    const double* Find(const cBase* key) const
    {
        if (key == nullptr) {
            return m_bHasNull ? &m_nullWeight : nullptr;
        }
        if (m_used.empty()) {
            return nullptr;
        }
        for (std::size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].first == key) {
                return &m_slots[i].second;
            }
            if (m_slots[i].first == nullptr) {
                return nullptr;
            }
        }
    }
    void Set(const cBase* key, double weight)
    {
        if (key == nullptr) {
            m_bHasNull = true;
            m_nullWeight = weight;
            return;
        }
        if ((m_used.size() + 1) * 2 > m_slots.size()) {
            Grow();
        }
        std::size_t i = Home(key);
        while (m_slots[i].first != nullptr && m_slots[i].first != key) {
            i = (i + 1) & (m_slots.size() - 1);
        }
        if (m_slots[i].first == nullptr) {
            m_slots[i].first = key;
            m_used.push_back(i);
        }
        m_slots[i].second = weight;
    }
    void Clear()
    {
        for (std::size_t i : m_used) {
            m_slots[i] = {nullptr, 0.0};
        }
        m_used.clear();
        m_bHasNull = false;
    }

private:
    std::size_t Home(const cBase* key) const
    {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
    }
    void Grow()
    {
        std::vector<std::pair<const cBase*, double>> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 256 : old.size() * 2, {nullptr, 0.0});
        m_used.clear();
        for (const auto& slot : old) {
            if (slot.first != nullptr) {
                Set(slot.first, slot.second);
            }
        }
    }

    std::vector<std::pair<const cBase*, double>> m_slots;
    std::vector<std::size_t> m_used;
    // An empty slot's key is null: a null object is kept apart.
    bool m_bHasNull = false;
    double m_nullWeight = 0.0;
};

// The sum over every object visited from root of its cost times the passes of everything above it.
inline double FuzzScriptWork(cBase& root, FuzzScriptPasses passes, FuzzScriptCost cost)
{
    struct Work
    {
        FuzzScriptPasses passes;
        FuzzScriptCost cost;
        // The passes above each object.
        FuzzScriptWeights& weights;
        double total = 0.0;
    } work{passes, cost, FuzzScriptWeights::Shared(), 0.0};
    work.weights.Clear();
    auto weigh = [](cBase* referrer, cBase* object, void* context) {
        Work& w = *static_cast<Work*>(context);
        double weight = 1.0;
        if (const double* found = w.weights.Find(referrer)) {
            weight = *found * w.passes(referrer);
        }
        w.weights.Set(object, weight);
        w.total += weight * (w.cost != nullptr ? w.cost(object) : 1.0);
    };
    root.VisitReferences(0x2000, nullptr, weigh, &work, 1);
    work.weights.Clear();
    return work.total;
}

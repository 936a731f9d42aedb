#pragma once
// The work a script object tree may need at worst, so that a harness runs only what it can afford: loops
// multiply what they hold by the passes they may make, and some objects cost more than one evaluation (calls,
// whose callee the reference visit does not reach).

#include "core/objects/cBase.h"

#include <unordered_map>

// How many times holder may run what it holds (1 for most objects).
using FuzzScriptPasses = double (*)(const cBase* holder);
// What evaluating object costs besides what it holds (1 for most objects).
using FuzzScriptCost = double (*)(const cBase* object);

// The sum over every object visited from root of its cost times the passes of everything above it.
inline double FuzzScriptWork(cBase& root, FuzzScriptPasses passes, FuzzScriptCost cost)
{
    struct Work
    {
        FuzzScriptPasses passes;
        FuzzScriptCost cost;
        // The passes above each object.
        std::unordered_map<const cBase*, double> weights;
        double total = 0.0;
    } work{passes, cost, {}, 0.0};
    auto weigh = [](cBase* referrer, cBase* object, void* context) {
        Work& w = *static_cast<Work*>(context);
        double weight = 1.0;
        if (const auto found = w.weights.find(referrer); found != w.weights.end()) {
            weight = found->second * w.passes(referrer);
        }
        w.weights[object] = weight;
        w.total += weight * (w.cost != nullptr ? w.cost(object) : 1.0);
    };
    root.VisitReferences(0x2000, nullptr, weigh, &work, 1);
    return work.total;
}

#pragma once
// A statement made by code that runs a hook: the statements of a script a test writes in C++.

#include "game/script/core/gcAction.h"

#include <functional>
#include <utility>

class tHookStatement : public gcAction
{
public:
    explicit tHookStatement(std::function<void()> hook) : gcAction(nullptr), m_hook(std::move(hook)) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        m_hook();
        return 1.0f;
    }

private:
    std::function<void()> m_hook;
};

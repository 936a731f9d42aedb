// Controller values: what the scripts did through the values that read and set an entity's controllers. The entity
// whose desired heading a script wrote last, with that heading and the way the entity faces at the last frame; then,
// per class of controller value that scripts read, how often and the last value read.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/controllers/gcValControllerVariables.h"
#include "game/script/controllers/gcValEntityControllerVariable.h"
#include "math/mOCS.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A class of controller value, with what its reads are called in the line.
struct ReadClass
{
    const char* noun;
    const int* reads;
    const float* last;
};

template <class T> ReadClass Reads(const char* noun)
{
    return ReadClass{noun, &T::s_nEvaluations, &T::s_fLastValue};
}

class ControllerValues : public SnowvaleKind
{
public:
    // The scripts act later: the report tells whether they did.
    bool Start(const SnowvaleContent&) override { return true; }

    void Report(int) override
    {
        static const ReadClass kClasses[] = {
            Reads<gcValEntityControllerVariable>("controller-state read"),
            Reads<gcValBipedControllerVariable>("walker read"),
            Reads<gcValFlyingControllerVariable>("flyer read"),
            Reads<gcValRigidBodyControllerVariable>("simulated-body read"),
        };
        std::vector<std::string> parts;
        if (gcEntity* turned = gcValEntityControllerVariable::s_lastTurned.Get()) {
            const gcEntityControllerCommonState* state = turned->GetCommonControllerState();
            const float desired = state != nullptr ? state->m_targetOrientation[0] : 0.0f;
            parts.push_back(SnowvaleQuoted(turned) +
                            SnowvaleFormat(" turned by script to a desired heading of %.2f (facing %.2f)",
                                           static_cast<double>(desired) + 0.0,
                                           static_cast<double>(turned->GetLocalToWorld().forward.GetH()) + 0.0));
        }
        for (const ReadClass& c : kClasses) {
            if (*c.reads > 0) {
                parts.push_back(SnowvaleCount(*c.reads, c.noun) +
                                SnowvaleFormat(", the last %.2f", static_cast<double>(*c.last)));
            }
        }
        if (parts.empty()) {
            return;
        }
        std::string line;
        for (const std::string& part : parts) {
            line += (line.empty() ? "" : "; ") + part;
        }
        std::printf("  controller values: %s\n", line.c_str());
    }
};

} // namespace

SnowvaleKind& SnowvaleControllerValues()
{
    static ControllerValues s_kind;
    return s_kind;
}

#pragma once
// The sample sentry's equipment: enumerations of its messages, animations and attacks in the game; a controller
// whose animation set and attack set hold the walker's stride under them; and its machine, whose state timer
// plays the clip, sends and posts the sentry a message and starts and queues an attack each time it runs out.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/EntityWriter.h"

namespace snowsample {

struct SampleDisc;

constexpr Guid kSentryMachine{0x534D0000, 3};

// The sentry template's controller.
snowtools::ControllerTemplateData SentryController();

// Places the enumerations and the machine in the game.
void AddSampleSentry(SampleDisc& disc);

} // namespace snowsample

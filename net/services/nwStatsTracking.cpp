/*
 * Holds the shared service pointer, null until a platform layer or test installs one.
 */
#include "net/services/nwStatsTracking.h"

nwStatsTracking* nwStatsTracking::s_pPlatformService = nullptr;

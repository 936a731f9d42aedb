/*
 * Defines the bins' shared sort flags, preset to match no record.
 */
#include "engine/render/video/eCameraBins.h"

unsigned int eCameraBins::s_nLastSortFlags = 0xFFFF;

#pragma once
// The world's dynamic models as the kinds find them: by class, wherever the world keeps them.

#include <vector>

class SnowvaleContent;
class eDynamicModel;

// Every dynamic model in the world: in its geometry bins, among its unplaced geometry, in its rooms, and the
// geometry of the static instances placed in it; each once, in that order.
std::vector<eDynamicModel*> SnowvaleFindDynamicModels(const SnowvaleContent& content);

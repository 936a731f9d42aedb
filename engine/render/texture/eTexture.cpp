#include "engine/render/texture/eTexture.h"

eTexture::~eTexture() = default;

void eTexture::Apply(int, const eCamera*, const eWorld*) const {}

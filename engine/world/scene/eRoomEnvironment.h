#pragma once
// The look of a place: linear fog, sky, whether weather shows, and how long a camera that enters takes to
// blend into it. Shared by handle from rooms, room sets and the world's default.

#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"
#include "engine/render/video/eColor.h"

class eRoomEnvironment : public cObject
{
    SNOW_TYPE(eRoomEnvironment)
public:
    explicit eRoomEnvironment(cBase* owner);
    ~eRoomEnvironment() override;

    // cBase: block version 2 only: the cObject part, fog on, fog start and end, fog colour, sky, weather
    // on, transition time.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: copies every field after the cObject part.
    void AssignCopy(const cBase* source) override;
    // cBase: the cObject part, then the sky.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // How long a camera takes to blend in; 0: at once.
    cTimeValue m_transitionTime = cTimeValue(600);
    bool m_bFogOn = false;
    float m_fFogStart = 50.0f;
    float m_fFogEnd = 400.0f;
    // 0xAARRGGBB; cameras use red, green and blue.
    eColor m_fogColor = eColor(0u);
    // The sky drawn in rooms with this environment.
    cHandle m_sky;
    bool m_bWeatherOn = false;
    // The last pass that culled the sky (run time only).
    unsigned int m_nLastCullId = 0;
};

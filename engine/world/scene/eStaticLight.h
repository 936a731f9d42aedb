#pragma once
// The light sources of a level as data (point, spot, surface, sky and sun), each in its own record with a colour,
// an intensity and a frame. They answer the sampling questions of baked lighting: a ray from a surface point
// toward the light, and the light that arrives along it. The running game uses one sun light for its lens flare.

#include "core/objects/cObject.h"
#include "engine/render/video/eColor.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

class cReadBlock;
class eCamera;
class eWorld;
class mRay;

class eStaticLight : public cObject
{
    SNOW_TYPE(eStaticLight)
public:
    // Intensity 1, white, the identity frame at the origin.
    explicit eStaticLight(cBase* owner);

    // cBase: the base block, versions 3 and 4: the object part, intensity, colour, (version 3: four unused
    // bytes), position, then the right, forward and up axes. Each kind wraps it in a block of its own.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, intensity, colour and frame.
    void AssignCopy(const cBase* source) override;

    // The light (r, g, b) arriving at a surface with the given normal along a ray from GetSampleRay; whether
    // the ray is blocked is the caller's business. (0, 0, 0) when the surface faces away or lies outside.
    virtual void GetDirectLight(mVec3* light, const mVec3& point, const mVec3& normal, const mRay& ray,
                                const mVec3& lightNormal) const = 0;
    // A ray from a surface point toward the light (a negative length is unbounded); surface lights also give
    // the emitter's normal.
    virtual void GetSampleRay(mRay* ray, mVec3* lightNormal, const mVec3& point, const mVec3& normal) const = 0;
    // How many sample rays a caller takes per surface point.
    virtual int GetNumStratifiedSamples() const { return 1; }

    float m_fIntensity;
    // Red, green and blue are used; alpha is not.
    eColor m_color;
    mOCS m_frame;

protected:
    // The colour's red, green and blue on the 0-1 scale.
    mVec3 GetColorScale() const;
    // A kind's block of exactly this version: the base block, then its own floats (first, then second where
    // given), stored only when all were read. Anything else skips the block and fails.
    bool ReadKind(cReadBlock& block, cFile& file, cMemPool* pool, unsigned int version, float* first,
                  float* second = nullptr);
};

// Light from a point, falling off with the square of the distance.
class eStaticPointLight : public eStaticLight
{
    SNOW_TYPE(eStaticPointLight)
public:
    explicit eStaticPointLight(cBase* owner) : eStaticLight(owner) {}
    // cBase: block version 1 around the base block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base part.
    void AssignCopy(const cBase* source) override;
    // eStaticLight: c x I x cosN x 100 / (pi x len^2).
    void GetDirectLight(mVec3* light, const mVec3& point, const mVec3& normal, const mRay& ray,
                        const mVec3& lightNormal) const override;
    // eStaticLight: toward the light's position, as long as the distance.
    void GetSampleRay(mRay* ray, mVec3* lightNormal, const mVec3& point, const mVec3& normal) const override;
};

// A point light limited to a cone around its forward axis, with a hard edge.
class eStaticSpotLight : public eStaticLight
{
    SNOW_TYPE(eStaticSpotLight)
public:
    // Cone 90 degrees.
    explicit eStaticSpotLight(cBase* owner) : eStaticLight(owner), m_fConeAngle(90.0f) {}
    // cBase: block version 1: the base block, the cone angle.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base part and the cone angle.
    void AssignCopy(const cBase* source) override;
    // eStaticLight: the point light's value inside the cone, nothing outside it.
    void GetDirectLight(mVec3* light, const mVec3& point, const mVec3& normal, const mRay& ray,
                        const mVec3& lightNormal) const override;
    // eStaticLight: as the point light.
    void GetSampleRay(mRay* ray, mVec3* lightNormal, const mVec3& point, const mVec3& normal) const override;

    // Full opening angle in degrees.
    float m_fConeAngle;
};

// An emitting rectangle across the light's right and up axes, facing along its forward axis.
class eStaticSurfaceLight : public eStaticLight
{
    SNOW_TYPE(eStaticSurfaceLight)
public:
    // A 1 x 1 rectangle.
    explicit eStaticSurfaceLight(cBase* owner) : eStaticLight(owner), m_fWidth(1.0f), m_fHeight(1.0f) {}
    // cBase: block version 1: the base block, width, height.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base part, width and height.
    void AssignCopy(const cBase* source) override;
    // eStaticLight: c x I x 100 x cosN x cosL / (pi x len^2), cosL measured at the emitter.
    void GetDirectLight(mVec3* light, const mVec3& point, const mVec3& normal, const mRay& ray,
                        const mVec3& lightNormal) const override;
    // eStaticLight: toward a random point of the rectangle; the emitter's normal is the forward axis.
    void GetSampleRay(mRay* ray, mVec3* lightNormal, const mVec3& point, const mVec3& normal) const override;

    float m_fWidth;
    float m_fHeight;
};

// Light from the sky around world up, without distance falloff, sampled over eight cells.
class eStaticSkyLight : public eStaticLight
{
    SNOW_TYPE(eStaticSkyLight)
public:
    // Cone 180 degrees: the whole hemisphere.
    explicit eStaticSkyLight(cBase* owner) : eStaticLight(owner), m_fConeAngle(180.0f) {}
    // cBase: block version 2: the base block, the cone angle.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base part and the cone angle.
    void AssignCopy(const cBase* source) override;
    // eStaticLight: c x I x cosN.
    void GetDirectLight(mVec3* light, const mVec3& point, const mVec3& normal, const mRay& ray,
                        const mVec3& lightNormal) const override;
    // eStaticLight: an unbounded ray into the next of eight cells (two elevation bands by four azimuth quarters),
    // cosine-weighted about world up for the full hemisphere. The cell counter is shared by every sky light.
    void GetSampleRay(mRay* ray, mVec3* lightNormal, const mVec3& point, const mVec3& normal) const override;
    // eStaticLight: one sample per cell.
    int GetNumStratifiedSamples() const override { return 8; }

    // Full opening angle around world up in degrees.
    float m_fConeAngle;
};

// Parallel light from a heading and pitch, with the lens flare the view draws toward it.
class eStaticSunLight : public eStaticLight
{
    SNOW_TYPE(eStaticSunLight)
public:
    // Heading and pitch 0, no lens flare.
    explicit eStaticSunLight(cBase* owner) : eStaticLight(owner), m_fHeading(0.0f), m_fPitch(0.0f) {}
    // cBase: block version 2: the base block, heading, pitch, the lens flare's reference.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base part, heading, pitch and the lens flare handle.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the lens flare.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // eStaticLight: c x I x cosN.
    void GetDirectLight(mVec3* light, const mVec3& point, const mVec3& normal, const mRay& ray,
                        const mVec3& lightNormal) const override;
    // eStaticLight: an unbounded ray against the sunlight's direction.
    void GetSampleRay(mRay* ray, mVec3* lightNormal, const mVec3& point, const mVec3& normal) const override;

    // The direction the sunlight travels in.
    mVec3 GetSunDirection() const;
    // Draws the lens flare toward the sun over a viewport's finished view: camera is the view's camera,
    // orthoCamera its loaded 2D camera. Nothing without a loaded lens flare.
    void DrawLensFlare(const eWorld* world, const eCamera& camera, const eCamera& orthoCamera) const;

    // Degrees.
    float m_fHeading;
    float m_fPitch;
    // The eLensFlare drawn toward the sun.
    cHandle m_lensFlare;
};

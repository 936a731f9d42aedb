#pragma once
// Shared fixtures of the renderer's tests: the recorder and the render-state records start from a known
// state, and fake textures bind texture objects the way real textures do.

#include "core/objects/eConfigBase.h"
#include "engine/render/texture/eTexture.h"
#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/gx/GXControl.h"
#include "platform/settings/SCControl.h"
#include "platform/vi/VIControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// The video hook of that name in the engine's hook list; null when there is none.
inline eIVideoRegisterInit* FindVideoHook(const char* name)
{
    eIVideoRegisterInit* head = eVideo::s_pRegisterInit;
    if (head == nullptr) {
        return nullptr;
    }
    eIVideoRegisterInit* hook = head;
    do {
        if (std::strcmp(hook->GetName(), name) == 0) {
            return hook;
        }
        hook = hook->next;
    } while (hook != head);
    return nullptr;
}

// A colour as "(r, g, b, a)", for messages.
inline std::string Text(GXColor c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%u, %u, %u, %u)", c.r, c.g, c.b, c.a);
    return text;
}

// The engine's dynamic display lists started for a configured capacity, and stopped again.
class ScopedDisplayLists
{
public:
    explicit ScopedDisplayLists(unsigned int capacity) : m_config(nullptr)
    {
        m_config.m_displayListCapacity = capacity;
        m_hook = FindVideoHook("eDisplayListInit");
        m_ok = m_hook != nullptr && m_hook->Initialize();
    }
    ~ScopedDisplayLists()
    {
        if (m_hook != nullptr) {
            m_hook->Uninitialize();
        }
    }
    ScopedDisplayLists(const ScopedDisplayLists&) = delete;
    ScopedDisplayLists& operator=(const ScopedDisplayLists&) = delete;

    bool Ok() const { return m_ok; }
    eIVideoRegisterInit* Hook() const { return m_hook; }

private:
    eConfigBase m_config;
    eIVideoRegisterInit* m_hook = nullptr;
    bool m_ok = false;
};

// The video device started from the recorder's, the settings' and the render state's start, with the
// engine's display lists; stopped again, and the recorder reset, when it goes.
class ScopedVideoDevice
{
public:
    explicit ScopedVideoDevice(unsigned int listCapacity)
    {
        platform::gx::Reset();
        platform::settings::Reset();
        eVideoPlatform::ResetState();
        m_ok = eVideoPlatform::Preinitialize();
        // The device's start-up put the processor in its power-on state: the cache follows it there.
        eVideoPlatform::ResetState();
        if (m_ok) {
            m_lists = std::make_unique<ScopedDisplayLists>(listCapacity);
            m_ok = m_lists->Ok();
        }
    }
    ~ScopedVideoDevice()
    {
        m_lists.reset();
        eVideoPlatform::Uninitialize();
        eVideoPlatform::s_pRenderMode = nullptr;
        platform::gx::Reset();
    }
    ScopedVideoDevice(const ScopedVideoDevice&) = delete;
    ScopedVideoDevice& operator=(const ScopedVideoDevice&) = delete;

    bool Ok() const { return m_ok; }

private:
    std::unique_ptr<ScopedDisplayLists> m_lists;
    bool m_ok = false;
};

// A texture with one object holding colour and alpha.
class FakeTexture : public eTexture
{
public:
    explicit FakeTexture(bool useAlpha = true) : m_useAlpha(useAlpha)
    {
        GXInitTexObj(&m_obj, nullptr, 16, 16, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    }
    void Apply(int stage, const eCamera*, const eWorld*) const override
    {
        ++m_applies;
        eVideoPlatform::SetTevStages(stage, &m_obj, m_useAlpha);
    }
    void AssignCopy(const cBase*) override {}
    mutable GXTexObj m_obj;
    mutable int m_applies = 0;
    bool m_useAlpha;
};

// A texture with colour and alpha in two objects (either may be absent).
class FakeSplitTexture : public eTexture
{
public:
    FakeSplitTexture(bool colour, bool alpha) : m_hasColour(colour), m_hasAlpha(alpha)
    {
        GXInitTexObj(&m_colour, nullptr, 16, 16, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
        GXInitTexObj(&m_alpha, nullptr, 16, 16, GX_TF_I8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    }
    void Apply(int stage, const eCamera*, const eWorld*) const override
    {
        eVideoPlatform::SetTevStages(stage, m_hasColour ? &m_colour : nullptr, m_hasAlpha ? &m_alpha : nullptr);
    }
    void AssignCopy(const cBase*) override {}
    mutable GXTexObj m_colour;
    mutable GXTexObj m_alpha;
    bool m_hasColour;
    bool m_hasAlpha;
};

// The recorder, the settings and the render-state records at their start; the log empty.
class RenderStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::gx::Reset();
        platform::vi::Reset();
        platform::settings::Reset();
        eVideoPlatform::s_bFlipBFCMode = false;
        eVideoPlatform::s_nInsideApplyTex = 0;
        eVideoPlatform::s_nRenderTargetActive = 0;
        eVideoPlatform::ResetState();
        eVideoPlatform::s_viewport = eViewport{};
        eVideoPlatform::s_scissor = eViewport{};
        platform::gx::ClearLog();
    }
    void TearDown() override
    {
        platform::settings::Reset();
        platform::gx::Reset();
    }

    static std::size_t Sent() { return platform::gx::Log().size(); }
    static const platform::gx::State& GX() { return platform::gx::GetState(); }
};

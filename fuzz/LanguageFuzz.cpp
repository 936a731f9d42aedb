// Drives the language look-ups with a platform configuration whose language tables come from the
// input: the language chosen from the command line at start-up, names looked up by the English
// name, language changes to any index, and language files found through the voice and text
// language folders of arbitrary folders and names. The chosen language is always a supported one
// when there is any, names are never null, and a found file exists.

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigWii.h"
#include "core/system/cCommandLine.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "core/text/cStringUtil.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// A disc with language files at every level of the look-up.
struct Disc : FuzzDisc
{
    Disc() : FuzzDisc("language")
    {
        for (const char* path : {"/Texts/English/a.txt", "/Texts/eng/b.txt", "/Texts/French/a.txt", "/Texts/fre/c.txt",
                                 "/Texts/c.txt", "/Texts/German/d.txt", "/Voices/ger/v.wav", "/Voices/v.wav"}) {
            if (std::FILE* out = Create(path)) {
                std::fputs("text", out);
                std::fclose(out);
            }
        }
    }
};

bool AnySupported(const cConfigBase& config)
{
    for (bool supported : config.m_textLanguages) {
        if (supported) {
            return true;
        }
    }
    return false;
}

void CheckLanguages(const cConfigBase& config)
{
    const int text = cLanguage::GetTextLanguage();
    if (AnySupported(config)) {
        Check(text >= 0 && text < cLanguage::kNumLanguages && config.m_textLanguages[text]);
        Check(cLanguage::GetVoiceLanguage() == config.m_voiceLanguages[text]);
    }
    for (int language : {text, cLanguage::GetVoiceLanguage()}) {
        Check(cLanguage::GetLanguageName(language) != nullptr);
        Check(cLanguage::GetLanguageShortName(language) != nullptr);
        Check(cLanguage::GetLanguageNameLocalized(language) != nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static Disc disc;
    static cDynamicMemPool pool("LanguageFuzz", 0x4000, 0);
    const FuzzInput scope;
    FuzzedDataProvider input(data, size);

    cConfigBase* config = static_cast<cConfigBase*>(cConfigWii::New(&pool, nullptr));
    Check(config != nullptr && cConfigBase::s_pInstance == config);
    const unsigned int textBits = input.ConsumeIntegral<std::uint16_t>();
    for (int i = 0; i < cConfigBase::kLanguageCount; ++i) {
        config->m_textLanguages[i] = ((textBits >> i) & 1) != 0;
        // Mostly voice languages in or near the table, sometimes any word a record may hold.
        config->m_voiceLanguages[i] =
            input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(-2, 13) : input.ConsumeIntegral<int>();
    }

    // Start-up: the language named on the command line (German without one).
    const std::string commandLine =
        input.ConsumeBool() ? "/language=" + input.ConsumeRandomLengthString(24) : input.ConsumeRandomLengthString(48);
    s_sCommandLine = commandLine.c_str();
    Check(cLanguage::Initialize());
    CheckLanguages(*config);

    for (int step = 0; step < 16 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange<int>(0, 2)) {
        case 0: {
            const std::string name = input.ConsumeRandomLengthString(24);
            int language = -7;
            if (cLanguage::GetLanguage(name.c_str(), &language)) {
                Check(language >= 0 && language < cLanguage::kNumLanguages);
                Check(cStrCompare(cLanguage::GetLanguageName(language), name.c_str(), true) == 0);
            } else {
                Check(language == -7);
            }
            break;
        }
        case 1: {
            const int before = cLanguage::GetTextLanguage();
            const int language =
                input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(-2, 13) : input.ConsumeIntegral<int>();
            cLanguage::SetLanguage(language);
            if (language >= cLanguage::kNumLanguages) {
                Check(cLanguage::GetTextLanguage() == before); // above the table: nothing changes
            } else {
                CheckLanguages(*config);
            }
            break;
        }
        default: {
            const std::string directory =
                input.ConsumeBool() ? (input.ConsumeBool() ? "Texts" : "Voices") : input.ConsumeRandomLengthString(300);
            const std::string name = input.ConsumeRandomLengthString(300);
            cStr path("untouched");
            const bool found = cLanguage::FindLanguageFile(directory.c_str(), name.c_str(), &path);
            Check(path.Length() <= 255);
            Check(found == cFileSystem::Exists(path));
            break;
        }
        }
    }
    s_sCommandLine = nullptr;
    delete config;
    Check(cConfigBase::s_pInstance == nullptr);
    return 0;
}

// Seeds of the targets that read the configuration root, bit-stream texts, XML paths, settings
// arguments, the flash listing and the language look-ups. Each follows its harness's reading order.

#include "core/files/cOutStream.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/sampledisc/SampleDisc.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

namespace snowseeds {

namespace {

// The rest of a data file after its magic and format version, as the harnesses take it.
std::vector<uint8_t> AfterHeader(const std::vector<uint8_t>& file, uint8_t mode)
{
    return snowseeds::Prefixed({mode}, file.begin() + 8, file.end());
}

void WriteWide(cOutStream& out, const std::u16string& text)
{
    out.Write(static_cast<unsigned int>(text.size()), 16, true);
    for (char16_t c : text) {
        out.Write(static_cast<unsigned int>(c), 16, false);
    }
}

void WriteTexts(cOutStream& out, std::initializer_list<std::string> texts)
{
    out.Write(static_cast<int>(texts.size()), 32, true);
    for (const std::string& text : texts) {
        out.Write(static_cast<int>(text.size()), 32, true);
        for (char c : text) {
            out.Write(static_cast<int>(static_cast<unsigned char>(c)), 8, true);
        }
    }
}

// A script (its length in the first byte) and the stream after it.
std::vector<uint8_t> StreamSeed(std::initializer_list<uint8_t> script, const cOutStream& out,
                                const std::vector<uint8_t>& buffer)
{
    // Sized once and copied into, as Prefixed does, for the same GCC report.
    const auto streamEnd = buffer.begin() + out.GetByteSize();
    std::vector<uint8_t> bytes(1 + script.size() + out.GetByteSize());
    bytes[0] = static_cast<uint8_t>(script.size());
    std::copy(buffer.begin(), streamEnd, std::copy(script.begin(), script.end(), bytes.begin() + 1));
    return bytes;
}

// XMLFuzz: a path given as raw text.
void RawPath(ProviderInput& in, const char* path)
{
    in.Bool(false).String(path);
}

} // namespace

bool ConfigRootSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ConfigRootFuzz";
    for (const snowsample::DiscFile& file : snowsample::SampleDiscFiles()) {
        if (file.path.rfind("Configurations/", 0) == 0) {
            const std::vector<uint8_t>& data = file.data.Data();
            bool ok = WriteSeed(folder, "sample.bin", AfterHeader(data, 0x00));
            // The same file with its header in the input (mode bit 1: the harness writes none).
            std::vector<uint8_t> whole = snowseeds::Prefixed({0x02}, data.begin(), data.end());
            return WriteSeed(folder, "whole.bin", whole) && ok;
        }
    }
    return false;
}

bool TextStreamSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "TextStreamFuzz";
    std::vector<uint8_t> buffer(4096);
    bool ok = true;
    {
        // A wide text, a text array, then a wide text longer than a cStrW holds, read over an old one.
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        WriteWide(out, u"Snow\u00E9\u4E2D");
        WriteTexts(out, {"ab", "", "\x01\xFF"});
        WriteWide(out, std::u16string(300, u'w'));
        ok = WriteSeed(folder, "wide_texts.bin", StreamSeed({0, 2, 1}, out, buffer)) && ok;
    }
    {
        // Five bits skipped, so that the text starts mid-byte; then an empty text.
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        out.Write(0x15u, 5, false);
        WriteWide(out, u"mid");
        WriteWide(out, u"");
        ok = WriteSeed(folder, "unaligned.bin", StreamSeed({3 | (4 << 3), 0, 0}, out, buffer)) && ok;
    }
    return ok;
}

bool XMLSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "XMLFuzz";
    ProviderInput in;
    in.Small(0);
    RawPath(in, "Stats.Player[2].Score");
    in.String("42");
    in.Small(1);
    RawPath(in, "Stats.Player");
    in.Small(0);
    RawPath(in, "Root.Item[@id=\"a&lt;b\"]@value");
    in.String("v");
    in.Small(1);
    RawPath(in, "Root.Item[@id=\"a&lt;b\"]@value");
    in.Small(4);
    in.String("a &quot;b&quot; &amp; c&bogus;\" rest");
    in.Integral(20, 2, 0);
    in.Bool(true);
    in.Small(2);
    RawPath(in, " Deep . Path.Made[3]@attr");
    in.Bool(true);
    in.Small(3);
    RawPath(in, "Stats.Player[1]");
    in.Bool(true);
    return WriteSeed(folder, "paths.bin", in.Bytes());
}

bool SettingsSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "SettingsFuzz";
    ProviderInput in;
    for (const char* argument :
         {"/sc_language=3", "/sc_sound=2", "/sc_aspect=7", "/sc_eurgb60=", "/sc_progressive=01", "/sc_languages=1"}) {
        in.String(argument).Bool(false);
    }
    in.String("1").Bool(true).Small(4); // "/sc_sound=" + "1"
    return WriteSeed(folder, "arguments.bin", in.Bytes());
}

bool FlashListSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "FlashListFuzz";
    struct Entry
    {
        const char* name;
        bool folder;
    };
    const Entry entries[] = {
        {"SaveA", true},
        {"banner.bin", false},
        {"A name far longer than the sixty-four characters a flash name may have", true},
        {"Save B", true},
        {"\x01control", true},
    };
    auto listing = [&entries](bool fault) {
        ProviderInput in;
        in.Small(1).Small(static_cast<int>(std::size(entries)));
        for (const Entry& entry : entries) {
            in.String(entry.name).Bool(entry.folder);
        }
        in.Bool(fault);
        if (fault) {
            in.Bool(false).Small(1).Small(1); // the second type query fails as damaged
        }
        return in.Bytes();
    };
    bool ok = WriteSeed(folder, "folders.bin", listing(false));
    ok = WriteSeed(folder, "fault.bin", listing(true)) && ok;
    ProviderInput many;
    many.Small(0).Small(1, -2).Bool(false); // one entry more than a listing holds
    return WriteSeed(folder, "toomany.bin", many.Bytes()) && ok;
}

bool LanguageSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "LanguageFuzz";
    ProviderInput in;
    in.Integral(0x0005, 2, 0); // English and French text
    for (int i = 0; i < 12; ++i) {
        if (i == 5) {
            in.Bool(false).Integral(INT_MIN, 4, INT_MIN); // a voice language no table holds
        } else {
            in.Bool(true).Small(i == 2 ? 0 : i, -2);
        }
    }
    in.Bool(true).String("FRENCH");
    in.Small(0).String("german");
    in.Small(2).Bool(true).Bool(true).String("a.txt");
    in.Small(2).Bool(true).Bool(true).String("c.txt");
    in.Small(1).Bool(true).Small(3, -2); // German: not supported, the first supported one instead
    in.Small(2).Bool(true).Bool(false).String("v.wav");
    in.Small(2).Bool(false).String("../Texts").String("c.txt");
    return WriteSeed(folder, "languages.bin", in.Bytes());
}

} // namespace snowseeds

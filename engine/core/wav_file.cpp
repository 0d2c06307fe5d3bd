/*
 * Converts between WAV file images and AudioClip objects. The load functions lead down to
 * ParseWav, which walks the RIFF chunks, checks the format fields against one another and only
 * then copies samples; a refusal becomes a WavLoad with a null clip and a reason. Encoding writes
 * one fixed layout, format chunk first, then the samples. Multi-byte numbers go through byte-wise
 * helpers, so neither host byte order nor alignment matters.
 */
#include "engine/core/wav_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Tail of KSDATAFORMAT_SUBTYPE_PCM after its leading format tag.
constexpr std::uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Least significant byte first: bytes 0x44 0xAC give 0xAC44, which is 44100.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

WavLoad Fail(std::string why) {
    return {nullptr, std::move(why)};
}

}  // namespace

WavLoad ParseWav(std::span<const std::uint8_t> bytes, std::string name) {
    const size_t n = bytes.size();
    const std::uint8_t* b = bytes.data();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return Fail("not a RIFF/WAVE file");
    // The RIFF size leaves out the first 8 bytes, hence the addition, done in 64 bits so that a
    // size near 4 GiB cannot wrap to a small end. Bytes past riff_end are ignored.
    const std::uint64_t riff_end = std::uint64_t{U32(b + 4)} + 8;
    if (riff_end > n)
        return Fail("truncated: RIFF size runs past the end of the file");

    const std::uint8_t* fmt = nullptr;
    std::uint32_t fmt_size = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t data_size = 0;
    std::uint64_t pos = 12;
    while (pos + 8 <= riff_end) {
        const std::uint8_t* chunk = b + pos;
        const std::uint32_t size = U32(chunk + 4);
        if (pos + 8 + size > riff_end)
            return Fail("truncated: a chunk runs past the end of the file");
        // The two chunks may come in either order; the first of each kind wins and other kinds are
        // skipped.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !fmt) {
            fmt = chunk + 8;
            fmt_size = size;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !data) {
            data = chunk + 8;
            data_size = size;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: size 5 advances
        // 8 + 5 + 1 = 14.
        pos += 8 + std::uint64_t{size} + (size & 1);
    }
    if (!fmt)
        return Fail("no fmt chunk");
    if (!data)
        return Fail("no data chunk");
    if (fmt_size < 16)
        return Fail("fmt chunk too short");

    const std::uint16_t tag = U16(fmt);
    const int channels = U16(fmt + 2);
    const std::uint32_t rate = U32(fmt + 4);
    const std::uint32_t byte_rate = U32(fmt + 8);
    const int block_align = U16(fmt + 12);
    const int bits = U16(fmt + 14);
    if (tag == kFormatExtensible) {
        // The sub-format identifier fills bytes 24 to 39 of the chunk, so 40 bytes must be present
        // before it is read.
        if (fmt_size < 40)
            return Fail("extensible fmt chunk too short");
        const std::uint16_t valid_bits = U16(fmt + 18);
        if (U16(fmt + 24) != kFormatPcm || std::memcmp(fmt + 26, kPcmGuidTail, 14) != 0)
            return Fail("unsupported sample format (only PCM)");
        if (valid_bits != 16)
            return Fail("unsupported sample size (only 16-bit)");
    } else if (tag != kFormatPcm) {
        return Fail("unsupported sample format (only PCM)");
    }
    if (bits != 16)
        return Fail("unsupported sample size (only 16-bit)");
    if (channels != 1 && channels != 2)
        return Fail("unsupported channel count (only mono or stereo)");
    if (rate < 8000 || rate > 192000)
        return Fail("sample rate out of range");
    // For 44100 Hz stereo these must be 4 and 176400. With channels already held to 1 or 2,
    // passing here leaves block_align at 2 or 4, so the remainder below never divides by zero.
    if (block_align != channels * 2 || byte_rate != rate * static_cast<std::uint32_t>(block_align))
        return Fail("inconsistent fmt chunk (block align or byte rate)");
    if (data_size == 0)
        return Fail("no samples");
    if (data_size % static_cast<std::uint32_t>(block_align) != 0)
        return Fail("data size is not a whole number of frames");

    std::vector<std::int16_t> samples(data_size / 2);
    // Channels stay interleaved in file order. Bytes 0xFF 0xFF read as 65535, which the cast turns
    // into −1.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(U16(data + 2 * i));
    auto clip =
        AudioClip::Create(std::move(name), channels, static_cast<int>(rate), std::move(samples));
    if (!clip)
        return Fail("invalid clip shape");
    return {std::move(clip), {}};
}

WavLoad LoadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail("cannot open " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    WavLoad load = ParseWav(bytes, std::filesystem::path(path).stem().string());
    // ParseWav sees only bytes, so the path is added to its reason here.
    if (!load.clip)
        load.error = path + ": " + load.error;
    return load;
}

WavLoad LoadWavFromDataFolder(const std::string& data_folder, const std::string& relative) {
    const std::filesystem::path rel(relative);
    // Joining an absolute path with operator/ would discard data_folder, so such paths are refused
    // first. The extension match is case-sensitive: "horn.WAV" is refused.
    if (relative.empty() || rel.is_absolute() || rel.has_root_name() || rel.extension() != ".wav")
        return Fail("refused clip path: " + relative);
    // Whole path components are compared, so "a..b.wav" passes while "a/../b.wav" does not.
    for (const auto& part : rel)
        if (part == "..")
            return Fail("refused clip path: " + relative);
    return LoadWav((std::filesystem::path(data_folder) / rel).string());
}

std::vector<std::uint8_t> EncodeWav(const AudioClip& clip) {
    const auto data_bytes = static_cast<std::uint32_t>(clip.samples().size() * 2);
    const auto block = static_cast<std::uint32_t>(clip.channels() * 2);
    const auto rate = static_cast<std::uint32_t>(clip.sample_rate());
    std::vector<std::uint8_t> out(44 + data_bytes);
    std::uint8_t* h = out.data();
    std::copy_n("RIFF", 4, h);
    // Counts everything after the first 8 bytes: 100 stereo frames make 400 data bytes, a RIFF
    // size of 436 and a file of 444.
    Put32(h + 4, 36 + data_bytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    Put32(h + 16, 16);
    Put16(h + 20, kFormatPcm);
    Put16(h + 22, static_cast<std::uint32_t>(clip.channels()));
    Put32(h + 24, rate);
    Put32(h + 28, rate * block);
    Put16(h + 32, block);
    Put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    Put32(h + 40, data_bytes);
    std::uint8_t* d = h + 44;
    for (std::int16_t s : clip.samples()) {
        // The unsigned cast keeps the bit pattern: −2 becomes 0xFFFE, stored as FE FF, which
        // ParseWav reads back as −2.
        Put16(d, static_cast<std::uint16_t>(s));
        d += 2;
    }
    return out;
}

bool SaveWav(const std::string& path, const AudioClip& clip) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const auto bytes = EncodeWav(clip);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace engine

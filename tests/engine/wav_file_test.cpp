/*
 * Tests reading and writing of 16-bit PCM WAV data in memory and from a data folder. Good input
 * comes from EncodeWav or is built byte by byte; the failure cases take one valid encoding, damage
 * it in a named way and require an error text with no clip. The last test writes a real file and
 * checks which relative paths the folder loader accepts.
 */
#include "engine/core/wav_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace engine;
using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits, low byte first, as WAV requires: 1000 (0x03E8) is stored as E8 03. The
// buffer must already reach at + 1, since indexing doesn't grow it.
void Put16(Bytes& b, size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// The low half goes first, which keeps the whole value little-endian.
void Put32(Bytes& b, size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// Three stereo frames, 12 bytes of samples. The failure cases patch fixed offsets, so they depend
// on EncodeWav placing fmt at 12, data at 36 and the samples at 44, for 56 bytes in total.
Bytes GoodStereo() {
    auto clip = AudioClip::Create("x", 2, 22050, {1, -1, 300, -300, 32767, -32768});
    return EncodeWav(*clip);
}

TEST(WavFile, RoundTripKeepsEverySample) {
    // Includes both 16-bit extremes, so clipping or a lost sign would show.
    auto clip = AudioClip::Create("x", 2, 22050, {1, -1, 300, -300, 32767, -32768});
    WavLoad load = ParseWav(EncodeWav(*clip), "y");
    ASSERT_TRUE(load.clip) << load.error;
    EXPECT_EQ(load.clip->channels(), 2);
    EXPECT_EQ(load.clip->sample_rate(), 22050);
    EXPECT_EQ(load.clip->samples(), clip->samples());
    EXPECT_EQ(load.clip->name(), "y");
}

TEST(WavFile, ReadsExtensiblePcmAndSkipsOtherChunksWithPadding) {
    // RIFF, an odd-sized LIST chunk with its pad byte, a 40-byte extensible fmt, then data.
    Bytes b(12 + 8 + 3 + 1 + 8 + 40 + 8 + 4, 0);
    std::memcpy(&b[0], "RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 84 - 8 = 76.
    Put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
    // One copy fills two fields: the WAVE tag at 8 and the LIST chunk's id at 12.
    std::memcpy(&b[8], "WAVELIST", 8);
    Put32(b, 16, 3);
    // LIST content takes bytes 20 to 22 and the pad byte is 23, so fmt starts at 24. A parser that
    // ignored the padding would look for it at 23.
    size_t f = 24;
    std::memcpy(&b[f], "fmt ", 4);
    Put32(b, f + 4, 40);
    // 0xFFFE marks the extensible layout, where the actual sample format is given by the GUID
    // written below.
    Put16(b, f + 8, 0xFFFE);
    Put16(b, f + 10, 1);
    Put32(b, f + 12, 48000);
    // Must agree with the other fields: 48000 frames of 2 bytes each.
    Put32(b, f + 16, 96000);
    Put16(b, f + 20, 2);
    Put16(b, f + 22, 16);
    Put16(b, f + 24, 22);
    Put16(b, f + 26, 16);
    const std::uint8_t guid[16] = {1,    0, 0, 0,    0, 0,    0x10, 0,
                                   0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::memcpy(&b[f + 32], guid, 16);
    // Skips the 8-byte chunk header and 40 bytes of fmt, which puts data at 72.
    size_t d = f + 48;
    std::memcpy(&b[d], "data", 4);
    Put32(b, d + 4, 4);
    Put16(b, d + 8, 1000);
    Put16(b, d + 10, static_cast<std::uint16_t>(-1000));
    WavLoad load = ParseWav(b, "ext");
    ASSERT_TRUE(load.clip) << load.error;
    EXPECT_EQ(load.clip->sample_rate(), 48000);
    EXPECT_EQ(load.clip->samples(), (std::vector<std::int16_t>{1000, -1000}));
}

// The name becomes part of the test's name; spoil edits a valid file in place. It is a plain
// function pointer, so the lambdas below can't capture anything.
struct BadCase {
    const char* name;
    void (*spoil)(Bytes&);
};

class WavFileBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(WavFileBad, IsAnErrorNeverAnOverread) {
    Bytes b = GoodStereo();
    GetParam().spoil(b);
    // Copy into an exact-size buffer so the sanitizer catches any read past the end.
    std::vector<std::uint8_t> exact(b.begin(), b.end());
    WavLoad load = ParseWav(exact, "bad");
    EXPECT_FALSE(load.clip);
    EXPECT_FALSE(load.error.empty());
}

// Each case starts from a fresh GoodStereo buffer. In partial_frame, 10 bytes would be two and a
// half 4-byte frames; in block_align_wrong, 2 contradicts two 16-bit channels.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavFileBad,
    ::testing::Values(BadCase{"empty", [](Bytes& b) { b.clear(); }},
                      BadCase{"not_riff", [](Bytes& b) { b[0] = 'X'; }},
                      BadCase{"truncated_in_data", [](Bytes& b) { b.resize(b.size() - 3); }},
                      BadCase{"truncated_in_header", [](Bytes& b) { b.resize(30); }},
                      BadCase{"riff_size_lies", [](Bytes& b) { Put32(b, 4, 0x7FFFFFF0); }},
                      BadCase{"data_size_lies", [](Bytes& b) { Put32(b, 40, 0xFFFFFFF0); }},
                      BadCase{"fmt_size_lies", [](Bytes& b) { Put32(b, 16, 0xFFFFFF00); }},
                      BadCase{"fmt_too_short", [](Bytes& b) { Put32(b, 16, 8); }},
                      BadCase{"eight_bit", [](Bytes& b) { Put16(b, 34, 8); }},
                      BadCase{"float_format", [](Bytes& b) { Put16(b, 20, 3); }},
                      BadCase{"three_channels", [](Bytes& b) { Put16(b, 22, 3); }},
                      BadCase{"block_align_wrong", [](Bytes& b) { Put16(b, 32, 2); }},
                      BadCase{"byte_rate_wrong", [](Bytes& b) { Put32(b, 28, 1234); }},
                      BadCase{"absurd_rate",
                              [](Bytes& b) {
                                  // The byte rate is raised to match, 1000000 * 4, so that the
                                  // sample rate itself has to be what is rejected.
                                  Put32(b, 24, 1000000);
                                  Put32(b, 28, 4000000);
                              }},
                      BadCase{"partial_frame", [](Bytes& b) { Put32(b, 40, 10); }},
                      BadCase{"no_data_chunk", [](Bytes& b) { std::memcpy(&b[36], "junk", 4); }},
                      BadCase{"no_fmt_chunk", [](Bytes& b) { std::memcpy(&b[12], "junk", 4); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavFile, DataFolderRefusesPathsThatLeaveIt) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("wheelie_wav_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "sounds");
    auto clip = AudioClip::Create("horn", 1, 44100, {1, 2, 3});
    ASSERT_TRUE(SaveWav((dir / "sounds" / "horn.wav").string(), *clip));
    WavLoad ok = LoadWavFromDataFolder(dir.string(), "sounds/horn.wav");
    ASSERT_TRUE(ok.clip) << ok.error;
    // The clip is named after the file, without folder or extension.
    EXPECT_EQ(ok.clip->name(), "horn");
    for (const char* bad :
         {"../horn.wav", "sounds/../../x.wav", "/etc/passwd.wav", "sounds/horn.txt", ""})
        EXPECT_FALSE(LoadWavFromDataFolder(dir.string(), bad).clip) << bad;
    // An acceptable path with no file behind it must also give no clip.
    EXPECT_FALSE(LoadWavFromDataFolder(dir.string(), "sounds/missing.wav").clip);
    std::filesystem::remove_all(dir);
}

}  // namespace

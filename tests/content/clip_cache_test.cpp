// Clips saved between runs: a file reads back only when it is whole, undamaged and of the same
// generator version; everything else reads as missing, so the clip is made again.
#include "content/sounds/clip_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/engine/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using content::LoadCachedClip;
using content::SaveCachedClip;

std::shared_ptr<const engine::AudioClip> Stereo() {
    std::vector<std::int16_t> s;
    for (int i = 0; i < 2 * 1001; ++i) s.push_back(static_cast<std::int16_t>(i * 37 - 30000));
    return engine::AudioClip::Create("riff", 2, 22050, s);
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Overwrite(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ClipCache, ReadsBackWhatItSavedUnderTheSameVersionOnly) {
    test::TempFolder dir;
    const std::string path = (dir / "riff.clip").string();
    auto clip = Stereo();
    ASSERT_TRUE(SaveCachedClip(path, *clip, 7));
    auto back = LoadCachedClip(path, "riff", 7);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "riff");
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->sample_rate(), 22050);
    EXPECT_EQ(back->samples(), clip->samples());
    EXPECT_FALSE(LoadCachedClip(path, "riff", 8)) << "another generator version";
    EXPECT_FALSE(LoadCachedClip((dir / "none.clip").string(), "none", 7));
    // Only the file itself is left behind: the temporary one was renamed into place.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ClipCache, DamagedFilesReadAsMissing) {
    test::TempFolder dir;
    const fs::path path = dir / "riff.clip";
    ASSERT_TRUE(SaveCachedClip(path.string(), *Stereo(), 7));
    const std::string good = Bytes(path);
    constexpr size_t kNone = std::string::npos;
    struct Case {
        const char* what;
        size_t keep;        // bytes kept from the start
        std::string extra;  // bytes added at the end
        size_t flip;        // a byte changed
    };
    const Case cases[] = {
        {"empty", 0, "", kNone},
        {"header only", 40, "", kNone},
        {"one sample short", good.size() - 2, "", kNone},
        {"one byte short", good.size() - 1, "", kNone},
        {"bytes after the samples", kNone, "xx", kNone},
        {"a sample changed", kNone, "", good.size() / 2},
        {"the rate changed", kNone, "", 16},
        {"not a clip file", kNone, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good.substr(0, c.keep) + c.extra;
        if (c.flip != kNone)
            bad[c.flip] = static_cast<char>(bad[c.flip] ^ 0x10);
        Overwrite(path, bad);
        EXPECT_FALSE(LoadCachedClip(path.string(), "riff", 7));
    }
}

TEST(ClipCache, AnUnwritableFolderOnlyFailsTheSave) {
    test::TempFolder dir;
    // A folder inside a plain file can never be made, not even by root.
    Overwrite(dir / "file", "x");
    EXPECT_FALSE(SaveCachedClip((dir / "file" / "riff.clip").string(), *Stereo(), 7));
    EXPECT_FALSE(
        SaveCachedClip((dir / "riff.clip").string(), *engine::AudioClip::CreatePending("riff"), 7))
        << "a pending clip has nothing to save";
}

}  // namespace

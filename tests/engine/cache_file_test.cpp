// Cache files: a payload comes back only from a whole file of its own kind, format and key.
#include "engine/core/cache_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/engine/temp_folder.h"

namespace {

using engine::CacheFileKind;

// An eight-byte magic plus a format number. The first test changes one of them at a time, so each
// refusal has a single cause.
constexpr CacheFileKind kKind{{'T', 'E', 'S', 'T', 'K', 'I', 'N', 'D'}, 3};

TEST(CacheFile, APayloadIsReadBackOnlyAsItWasWritten) {
    test::TempFolder temp;
    // Neither "made" nor "here" exists yet, so a successful write also shows that missing folders
    // get created. The key is padded to 16 hex digits.
    const std::string path = engine::CacheFilePath(temp.str() + "/made/here", 0xABCDEF, ".test");
    EXPECT_EQ(std::filesystem::path(path).filename(), "0000000000abcdef.test");
    // The explicit length keeps the NUL: 6 + 1 + 8 = 15 bytes. Without it the string would stop
    // after "routes".
    const std::string payload("routes\0and more", 15);
    ASSERT_TRUE(engine::WriteCacheFile(path, kKind, 7, payload));
    EXPECT_EQ(engine::ReadCacheFile(path, kKind, 7), payload);

    const CacheFileKind other_magic{{'T', 'E', 'S', 'T', 'K', 'I', 'N', 'E'}, 3};
    const CacheFileKind other_format{{'T', 'E', 'S', 'T', 'K', 'I', 'N', 'D'}, 4};
    EXPECT_FALSE(engine::ReadCacheFile(path, other_magic, 7));
    EXPECT_FALSE(engine::ReadCacheFile(path, other_format, 7));
    EXPECT_FALSE(engine::ReadCacheFile(path, kKind, 8));
    EXPECT_FALSE(engine::ReadCacheFile(path + ".missing", kKind, 7));

    const std::string good = test::ReadBytes(path);
    std::string flipped = good, longer = good + "x";
    // One flipped bit leaves the length unchanged, so a size check alone would not catch this
    // case.
    flipped[good.size() - 2] ^= 0x01;
    for (const std::string& damaged :
         {good.substr(0, good.size() - 1), flipped, longer, good.substr(0, 10), std::string()}) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the read.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_FALSE(engine::ReadCacheFile(path, kKind, 7)) << damaged.size() << " bytes";
    }
    // Nothing is left behind where a file cannot be written.
    std::ofstream(temp.str() + "/taken") << "a file where the folder would be";
    EXPECT_FALSE(engine::WriteCacheFile(temp.str() + "/taken/x.test", kKind, 7, payload));
}

TEST(CacheFile, AReaderFailsForGoodOnceItRunsPastTheEnd) {
    engine::CacheWriter out;
    out.Put(std::uint32_t{5});
    out.PutText("abc");
    out.Put(2.5f);
    engine::CacheReader in(out.bytes());
    std::uint32_t n = 0;
    std::string text;
    float f = 0;
    EXPECT_TRUE(in.Get(n) && in.GetText(text) && in.Get(f));
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(in.done());

    // A count larger than the bytes left could hold is refused before anything is made of it.
    engine::CacheWriter huge;
    huge.Put(std::uint64_t{1} << 60);
    engine::CacheReader bad(huge.bytes());
    std::uint64_t count = 0;
    // Reading the count uses up the bytes written, so nothing is left to hold 2^60 items of 4
    // bytes.
    EXPECT_FALSE(bad.GetCount(count, 4));
    EXPECT_FALSE(bad.Get(n));
    // A failed reader does not count as done, even with no bytes left over.
    EXPECT_FALSE(bad.done());
}

}  // namespace

#pragma once
// A fast 64-bit checksum for the game's own cache files: not cryptographic, only there to tell
// a whole file from a damaged or foreign one.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

// Each step is a bijection of the running value, so any one changed word changes the result.
class Checksum {
public:
    static constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

    explicit Checksum(std::uint64_t seed = kSeed) : sum_(seed) {}

    void AddWord(std::uint64_t word) {
        sum_ = std::rotl(sum_ ^ (word * 0xFF51AFD7ED558CCDull), 29) * 0xC4CEB9FE1A85EC53ull;
    }
    /// The bytes eight at a time, the last few zero-padded; the length itself is not added.
    void AddBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        size_t at = 0;
        for (; at + 8 <= size; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            AddWord(word);
        }
        if (at < size) {
            std::uint64_t tail = 0;
            std::memcpy(&tail, bytes + at, size - at);
            AddWord(tail);
        }
    }
    std::uint64_t value() const { return sum_; }

private:
    std::uint64_t sum_;
};

}  // namespace engine

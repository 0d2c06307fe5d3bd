#include "engine/platform/url_opener.h"

#include <algorithm>

namespace engine {

bool IsOpenableAddress(std::string_view address) {
    if (address.empty() || address.size() > 8192)
        return false;
    // Letters, digits and the reserved and unreserved marks of a URL, plus '%' for escapes.
    // Blanks, double quotes, backslashes, '<', '>', '`', '{', '|', '}' and every control or
    // non-ASCII byte are refused: a caller escapes them first.
    static constexpr std::string_view kMarks = "-._~:/?#[]@!$&'()*+,;=%";
    for (char ch : address) {
        const bool alnum =
            (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (!alnum && kMarks.find(ch) == std::string_view::npos)
            return false;
    }
    const size_t colon = address.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme(address.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    std::string_view rest = address.substr(colon + 1);
    if (scheme == "mailto")
        return !rest.empty();
    if (scheme == "http" || scheme == "https")
        return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
    return false;
}

}  // namespace engine

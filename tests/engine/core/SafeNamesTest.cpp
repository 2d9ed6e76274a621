/*
 * Runs two string checks, one for web addresses and one for relative content paths, over tables of
 * accepted and refused input. Each row is a single call with its expected answer, and the traced
 * string tells which row failed.
 */
#include "engine/core/SafeNames.h"

#include <gtest/gtest.h>

namespace td {
namespace {

// The scheme must match in lower case from the first character, and a host must follow it at once:
// a slash, question mark, hash, colon or at sign there is refused. Spaces, quotes, backslashes,
// angle brackets and control characters are refused later on too.
TEST(SafeNamesTest, OnlyAPlainHttpsAddressWithAHostIsSafe) {
    struct Case {
        const char* url;
        bool safe;
    };
    const Case cases[] = {
        {"https://store.example/app?id=1#top", true},
        {"https://store.example", true},
        {"https:///etc/passwd", false},
        {"https://", false},
        {"https://?q", false},
        {"https://#x", false},
        {"https://:443/", false},
        {"https://@evil.example", false},
        {"HTTPS://store.example", false},
        {"http://store.example", false},
        {"file:///etc/passwd", false},
        {" https://store.example", false},
        {"https://store.example/a b", false},
        {"https://store.example/\"; rm -rf ~", false},
        {"https://store.example/\\..\\", false},
        {"https://store.example/<script>", false},
        {"https://store.example/\x7f", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsSafeHttpsUrl(c.url), c.safe);
    }
}

// Empty, "." and ".." segments are refused, and so are backslashes, colons and control characters.
TEST(SafeNamesTest, AContentPathStaysInsideItsFolder) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"pop.ogg", true},
        {"popit/pop.ogg", true},
        {".hidden.ogg", true},  // a dot file is still inside; plain-name rules are the caller's
        {"../secret.ogg", false},
        {"a/../../b.ogg", false},
        {"..", false},
        {"./pop.ogg", false},
        {"a//b.ogg", false},
        {"/etc/passwd", false},
        {"popit/", false},
        {"..\\pop.ogg", false},
        {"c:pop.ogg", false},
        {"pop\n.ogg", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsSafeContentPath(c.path), c.safe);
    }
}

}  // namespace
}  // namespace td

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "engine/platform/CommandLine.h"

namespace td {
namespace {

std::set<std::string> Options(const std::string& text, const std::regex& option) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

// The installed manual must list every option the program takes, and no option it does not.
TEST(ManPageTest, ListsExactlyTheOptionsOfTheHelp) {
    std::ifstream file(TD_MAN_PAGE);
    ASSERT_TRUE(file) << "no man page at " << TD_MAN_PAGE;
    // An option's entry opens with a .B, .BI or .BR line; roff writes each dash as \-.
    const std::regex entry(R"(^\.B[IR]? (?:\\-h ", " )?\\-\\-([a-z\\-]+))");
    std::set<std::string> documented;
    std::smatch match;
    for (std::string line; std::getline(file, line);)
        if (std::regex_search(line, match, entry))
            documented.insert(std::regex_replace(match[1].str(), std::regex(R"(\\-)"), "-"));
    // Not in the help's list: --help itself, and the reminder timer's own run.
    std::set<std::string> expected = Options(CommandLineHelp(), std::regex(R"(--([a-z]+(?:-[a-z]+)*))"));
    expected.insert({"help", "deliver-reminders"});
    EXPECT_EQ(documented, expected);
}

}  // namespace
}  // namespace td

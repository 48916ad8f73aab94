#include "content/tool_main.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/input_error.h"

namespace {

constexpr std::string_view kUsage = "usage: tool --in FILE --out DIR";

// Parses the arguments after a program name of "tool".
std::array<std::string, 2> parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tool");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return content::parseNamedOptions(static_cast<int>(argv.size()), argv.data(), {"--in", "--out"},
                                      kUsage);
}

TEST(NamedOptions, GivesTheValuesInTheOrderOfTheNames) {
    const auto [in, out] = parse({"--out", "dir", "--in", "a.png"});
    EXPECT_EQ(in, "a.png");
    EXPECT_EQ(out, "dir");
}

TEST(NamedOptions, RepeatedNameIsRefused) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--in", "a", "--out", "d", "--in", "b"}, {"--in", "a", "--in", "a", "--out", "d"}}) {
        try {
            parse(arguments);
            ADD_FAILURE() << "accepted";
        } catch (const content::UsageError& error) {
            EXPECT_EQ(error.what(), "--in given twice; " + std::string(kUsage));
        }
    }
}

TEST(NamedOptions, RefusesAnythingElseWithTheUsage) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--in", "a"},
        {"--in", "a", "--out"},
        {"--in", "a", "--out", ""},
        {"--in", "a", "--out", "d", "--other", "x"},
        {"--in", "a", "--out", "d", "extra"},
    };
    for (const auto& arguments : bad) {
        try {
            parse(arguments);
            ADD_FAILURE() << "accepted " << arguments.size() << " arguments";
        } catch (const content::UsageError& error) {
            EXPECT_EQ(error.what(), std::string(kUsage));
        }
    }
}

// Runs body through runTool, catching what it prints on stderr.
std::pair<int, std::string> run(const std::function<void()>& body) {
    std::ostringstream errors;
    std::streambuf* const saved = std::cerr.rdbuf(errors.rdbuf());
    const int status = content::runTool("tool", body);
    std::cerr.rdbuf(saved);
    return {status, errors.str()};
}

TEST(RunTool, ExitStatusAndMessage) {
    EXPECT_EQ(run([] {}), std::make_pair(0, std::string()));
    EXPECT_EQ(run([] { throw content::UsageError("usage: tool X"); }),
              std::make_pair(2, std::string("tool: usage: tool X\n")));
    EXPECT_EQ(run([] { throw content::InputError("a.png: row 3: too wide"); }),
              std::make_pair(1, std::string("a.png: row 3: too wide\n")));
    EXPECT_EQ(run([] { throw std::runtime_error("cannot write x"); }),
              std::make_pair(1, std::string("cannot write x\n")));
}

}  // namespace

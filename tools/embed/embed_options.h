#pragma once
// embed-blocks' command line, checked before any file is read: the names go into the
// generated code as they are, so each must be an identifier the code can use, and the header
// name and the paths must not be able to carry text out of the #include or the comment that
// hold them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace embed_tool {

inline constexpr std::string_view kUsage =
    "usage: embed-blocks --namespace NS --header-name NAME.h --header-out PATH "
    "--source-out PATH NAME FILE [NAME FILE ...]";

struct Block {
    std::string name;
    std::string path;
    std::vector<uint8_t> bytes;
};

struct Options {
    std::string nameSpace;
    std::string headerName;
    std::string headerOut;
    std::string sourceOut;
    std::vector<Block> blocks;  // without their bytes
};

// The options of argv[1..argc), checked. Throws content::UsageError with one line naming the
// option or the name that is wrong.
Options parseOptions(int argc, char** argv);

}  // namespace embed_tool

#pragma once
// A show list: the programs to run one after another, one a line, as a person would type
// them at the DOS prompt of one PC, each with its own keys and closing-screen hold:
//
//   # comment
//   scroller --keys 40:Esc --exit-hold 8
//   selfview /W10
//
// PROGRAM [DOS-ARGS...] [--keys SCRIPT] [--exit-hold SECONDS] [--container FILE]; words are
// separated by blanks; `--` hands the rest of the line to the program.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/launcher/key_script.h"

namespace show {

struct ShowEntry {
    int line = 0;  // where it was written, counted from 1
    std::string program;
    std::string commandTail;
    std::vector<pc::KeyEvent> keys;
    std::optional<pc::Nanos> exitHold;
    std::string containerPath;
};

// "FILE:LINE: what is wrong"
struct ShowListError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `programs` are the names a line may start with; `fileName` names the list in messages.
std::vector<ShowEntry> parseShowList(std::string_view text, const std::string& fileName,
                                     const std::vector<std::string>& programs);

// The list played when none is given.
std::string_view builtInShowList();

}  // namespace show

#include "show/catalogue.h"

#include <memory>
#include <vector>

#include "picshow/picshow.h"
#include "scroller/scroller.h"
#include "selfview/container_file.h"
#include "selfview/selfview.h"
#include "selfview_blocks.h"
#include "show/about.h"
#include "starshow/starshow.h"

namespace show {

namespace {

std::vector<pc::ProgramInfo> makeCatalogue() {
    pc::ProgramInfo selfviewInfo{
        "selfview", [](pc::Machine& m) { selfview::run(m, selfview::blocks::container); },
        about::kSelfview};
    selfviewInfo.withContainer = [](const std::string& path) -> pc::ProgramInfo::Program {
        auto bytes = std::make_shared<std::vector<uint8_t>>(selfview::loadContainerFile(path));
        return [bytes](pc::Machine& m) { selfview::run(m, *bytes); };
    };
    return {
        {"scroller", [](pc::Machine& m) { scroller::run(m, scroller::builtInBlocks()); },
         about::kScroller},
        {"starshow", [](pc::Machine& m) { starshow::run(m, starshow::builtInBlocks()); },
         about::kStarshow},
        {"picshow", [](pc::Machine& m) { picshow::run(m, picshow::builtInBlocks()); },
         about::kPicshow},
        selfviewInfo,
    };
}

}  // namespace

std::span<const pc::ProgramInfo> catalogue() {
    static const std::vector<pc::ProgramInfo> programs = makeCatalogue();
    return programs;
}

const pc::ProgramInfo* findProgram(const std::string& name) {
    for (const pc::ProgramInfo& program : catalogue()) {
        if (program.name == name) return &program;
    }
    return nullptr;
}

std::string programNames() {
    std::string names;
    for (const pc::ProgramInfo& program : catalogue()) {
        if (!names.empty()) names += ", ";
        names += program.name;
    }
    return names;
}

}  // namespace show

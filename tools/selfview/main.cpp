// selfview-picture: makes selfview's picture container from an indexed PNG.
//
//   selfview-picture --picture FILE.png --out CONTAINER.bin [--uncompressed] [--stream-offset N]
//
// writes the container, or nothing at all if the picture is refused. N is the stored stream
// offset, decimal or hexadecimal (0x1DDE, 1DDEh).

#include "content/atomic_file.h"
#include "content/tool_main.h"
#include "selfview/container_builder.h"

int main(int argc, char** argv) {
    return content::runTool("selfview-picture", [&] {
        const selfview_tool::CommandLine line = selfview_tool::parseCommandLine(argc, argv);
        const auto container = selfview_tool::buildContainer(
            selfview_tool::readPicture(line.picture), line.container, line.picture);
        content::writeFileAtomically(line.out, container);
    });
}

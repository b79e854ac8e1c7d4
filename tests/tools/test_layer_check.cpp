// The layer check (scripts/check-layers.sh) on a small tree of its own: a program with two stage
// folders, a shared plain-data folder it links, the toolkit-free platform part and a window header.
#include "RunTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The tree: Prog's stage folders low and high (high includes low twice), Shared (px_plain_folder),
// platform/base, platform's windows half, a window header of Prog and a folder of no library.
fs::path Tree() {
    const fs::path t = fs::path(PX_TEST_TMP) / "layers";
    fs::remove_all(t);
    Put(t / "Prog/CMakeLists.txt",
        "set(D ${CMAKE_CURRENT_SOURCE_DIR})\n"
        "px_plain_library(prog_core ${D} low high)\n"
        "px_link(prog_core shared)\n");
    Put(t / "Prog/main.h", "#pragma once\n");
    Put(t / "Prog/low/Low.h", "#pragma once\n#include \"Types.h\"\n#include \"Codec.h\"\n#include <vector>\n");
    Put(t / "Prog/high/High.h", "#pragma once\n#include \"low/Low.h\"\n");
    Put(t / "Prog/high/High.cpp", "#include \"high/High.h\"\n#include \"low/Low.h\"\n");
    Put(t / "Shared/CMakeLists.txt", "px_plain_folder(shared ${CMAKE_CURRENT_SOURCE_DIR})\n");
    Put(t / "Shared/Codec.h", "#pragma once\n#include \"Types.h\"\n#include <cstdint>\n");
    Put(t / "Shared/Codec.cpp", "#include \"Codec.h\"\n");
    Put(t / "platform/base/Types.h", "#pragma once\n#include <string>\n");
    Put(t / "platform/Menus.h", "#pragma once\n");
    Put(t / "Other/Widget.h", "#pragma once\n");
    return t;
}

// Runs the check on a tree: its exit status and what it printed.
std::pair<int, std::string> Check(const fs::path& tree) {
    return tooltest::Run("bash " + tooltest::Quoted(PX_LAYER_CHECK) + " " + tooltest::Quoted(tree.string()) + " 2>&1");
}

TEST(LayerCheck, TreeKeepingItsLayersPasses) {
    const auto [status, out] = Check(Tree());
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "layers: 6 files of the plain-data folders keep their layers\n");
}

// One include added to a file of the tree: the line the check prints for it.
TEST(LayerCheck, IncludesBeyondTheLayersAreNamed) {
    struct Case {
        const char* file;
        const char* include;
        const char* says;
    };
    const Case cases[] = {
        {"Shared/Codec.h", "\"../platform/Menus.h\"",
         "Shared/Codec.h:4: includes \"../platform/Menus.h\": platform/Menus.h, a platform header over the toolkit"},
        {"Shared/Codec.cpp", "\"Menus.h\"",
         "Shared/Codec.cpp:2: includes \"Menus.h\": in no include root of shared (platform/Menus.h, a platform header "
         "over the toolkit)"},
        {"Shared/Codec.cpp", "\"low/Low.h\"",
         "Shared/Codec.cpp:2: includes \"low/Low.h\": in no include root of shared (Prog/low/Low.h, plain data of "
         "prog_core, which shared does not link)"},
        {"Prog/low/Low.h", "\"main.h\"",
         "Prog/low/Low.h:5: includes \"main.h\": in no include root of prog_core (Prog/main.h, a window header)"},
        {"Prog/low/Low.h", "\"../main.h\"", "Prog/low/Low.h:5: includes \"../main.h\": Prog/main.h, a window header"},
        {"Prog/high/High.h", "\"../../Other/Widget.h\"",
         "Prog/high/High.h:3: includes \"../../Other/Widget.h\": Other/Widget.h, outside the plain-data layers"},
        {"Prog/high/High.h", "<QtWidgets/QWidget>", "Prog/high/High.h:3: includes <QtWidgets/QWidget>: a Qt header"},
        {"platform/base/Types.h", "\"../Menus.h\"",
         "platform/base/Types.h:3: includes \"../Menus.h\": platform/Menus.h, a platform header over the toolkit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.include);
        const fs::path t = Tree();
        std::ofstream(t / c.file, std::ios::app) << "#include " << c.include << "\n";
        const auto [status, out] = Check(t);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out, std::string(c.says) + "\nlayers: plain-data code reaches beyond its layers (see above)\n");
    }
}

TEST(LayerCheck, CycleOfStageFoldersIsNamedOnceByTheIncludeThatClosesIt) {
    const fs::path t = Tree();
    std::ofstream(t / "Prog/low/Low.h", std::ios::app) << "#include \"high/High.h\"\n";
    const auto [status, out] = Check(t);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out,
              "Prog: stage folders in a cycle: low -> high -> low, closed by Prog/low/Low.h:5: includes "
              "\"high/High.h\"\nlayers: plain-data code reaches beyond its layers (see above)\n");
}

}   // namespace

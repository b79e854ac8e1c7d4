// Tests of the track-statistics program's files: a running main window with a scratch folder of the
// test's own, and reading text tables back.
#pragma once

#include "Program.h"
#include "RunningGlidex.h"
#include "main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace glidextest {

// A fresh folder `name` in the test process's scratch folder.
inline std::string TempDir(const std::string& name) {
    const std::filesystem::path d = std::filesystem::path(PX_TEST_TMP) / ("glidex_" + name);
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}
inline std::string WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}
// The cells of a line between tabs; text after the last tab is a cell when not empty.
inline std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    if (start < line.size()) cells.push_back(line.substr(start));
    return cells;
}

// The program started (start-up timer off) with `dir` a folder of the test's own.
class GlidexWindow : public RunningGlidex {
protected:
    void SetUp() override {
        RunningGlidex::SetUp();
        dir = TempDir(testing::UnitTest::GetInstance()->current_test_suite()->name() + std::string("_") +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string dir;
};

}   // namespace glidextest

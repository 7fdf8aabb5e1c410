// The rooms' includes against their order: a source of a room includes
// headers of its own room and of the rooms below it only. The order comes
// from the build (CMakeLists.txt, KRX_LAYERS), the same list the link check
// reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "fixtures/dirs.h"
#include "fixtures/doc_text.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string item; std::getline(s, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

int IndexOf(const std::vector<std::string>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); i++)
        if (list[i] == name) return (int)i;
    return -1;
}

// Every include of a header of another room that lies above `room`.
std::vector<std::string> UpwardIncludes(const fs::path& root, const std::vector<std::string>& order,
                                        const std::string& room) {
    std::vector<std::string> found;
    const int own = IndexOf(order, room);
    const std::regex include("^\\s*#\\s*include\\s+\"([a-z0-9_]+)/[^\"]+\"");
    for (const auto& entry : fs::recursive_directory_iterator(root / room)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            lineNo++;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const int target = IndexOf(order, m[1].str());
            if (target > own)
                found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(lineNo) + ": " + line);
        }
    }
    return found;
}

TEST(Layers, NoRoomIncludesARoomAboveIt) {
    const fs::path root = test_SourceDir();
    const std::vector<std::string> order = Split(KRX_LAYER_ORDER);
    ASSERT_GE(order.size(), 2u);
    for (const std::string& room : order) {
        ASSERT_TRUE(fs::is_directory(root / room)) << room;
        std::string listed;
        for (const std::string& line : UpwardIncludes(root, order, room)) listed += "\n  " + line;
        EXPECT_TRUE(listed.empty()) << room << " includes rooms above it:" << listed;
    }
}

// The check itself: a room's include of the room above it is found, and one
// of the room below it is not.
TEST(Layers, AnIncludeUpTheOrderIsFound) {
    const fs::path dir = fs::temp_directory_path() / ("krx_layers_" + std::to_string(::getpid()));
    fs::create_directories(dir / "low");
    fs::create_directories(dir / "high");
    std::ofstream(dir / "low" / "a.cpp") << "#include \"low/a.h\"\n#include <cstdio>\n  #include \"high/b.h\"\n";
    std::ofstream(dir / "high" / "b.cpp") << "#include \"low/a.h\"\n";
    const std::vector<std::string> order = {"low", "high"};
    const auto low = UpwardIncludes(dir, order, "low");
    ASSERT_EQ(low.size(), 1u);
    EXPECT_NE(low[0].find("a.cpp:3"), std::string::npos) << low[0];
    EXPECT_TRUE(UpwardIncludes(dir, order, "high").empty());
    fs::remove_all(dir);
}

// The index of names that live outside their prefix's room
// (docs/architecture.md): every name of a row is declared in the header the
// row gives, outside its comments.
// The header's text without its comments.
std::string CodeOf(const fs::path& header) {
    std::ifstream in(header);
    std::string code;
    for (std::string line; std::getline(in, line);) code += line.substr(0, line.find("//")) + "\n";
    return code;
}

TEST(Layers, TheNameIndexSaysWhereEachNameIsDeclared) {
    const fs::path root = test_SourceDir();
    std::ifstream page(root / "docs" / "architecture.md");
    bool inIndex = false;
    int rows = 0;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind("#", 0) == 0) inIndex = line == "### Names outside their prefix's room";
        if (!inIndex || line.rfind("| `", 0) != 0) continue;
        const size_t split = line.find(" | ");
        ASSERT_NE(split, std::string::npos) << line;
        const std::vector<std::string> names = test_Quoted(line.substr(0, split));
        const std::vector<std::string> where = test_Quoted(line.substr(split));
        ASSERT_FALSE(where.empty()) << line;
        ASSERT_TRUE(fs::is_regular_file(root / where[0])) << where[0];
        const std::string code = CodeOf(root / where[0]);
        for (const std::string& name : names)
            EXPECT_TRUE(std::regex_search(code, std::regex("\\b" + name + "\\b")))
                << name << " is not declared in " << where[0];
        rows++;
    }
    EXPECT_GT(rows, 0) << "no index in docs/architecture.md";
}

}  // namespace

// The default card library's kept look for a GPU: an answer kept on one
// machine is taken again only while everything it depends on is as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/dirs.h"
#include "fixtures/scoped.h"
#include "platform/dynlib.h"

namespace {

namespace fs = std::filesystem;

using KeptBase = uint64_t (*)(const char*, const char*);
using KeptRead = bool (*)(const char*, uint64_t, char*, size_t);
using KeptWrite = bool (*)(const char*, uint64_t, const char*, const char*);

constexpr const char* kKeptAnswer = "Sno GPU: EGL's only device is its software renderer";

void KeptPut(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class GlKeptTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_LibrarySetDir(test_BinDir().c_str());
        lib_ = plat_LibraryLoad("hw_pexl.dll");
        ASSERT_NE(lib_, nullptr);
        base_ = reinterpret_cast<KeptBase>(plat_LibrarySymbol(lib_, "gl_KeptBase"));
        read_ = reinterpret_cast<KeptRead>(plat_LibrarySymbol(lib_, "gl_KeptRead"));
        write_ = reinterpret_cast<KeptWrite>(plat_LibrarySymbol(lib_, "gl_KeptWrite"));
        if (!base_ || !read_ || !write_) GTEST_SKIP() << "the library was built without OpenGL";
        root_ = fs::temp_directory_path() / ("krx_glkept_" + std::to_string(getpid()));
        Machine();
    }
    void TearDown() override {
        if (lib_) plat_LibraryFree(lib_);
        plat_LibrarySetDir(nullptr);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A machine of the test's own: a render node, a glvnd vendor folder
    // with a vendor file naming its library by path and one naming it by
    // name (found through LD_LIBRARY_PATH), the card library and its probe,
    // and a library the probe loaded.
    void Machine() {
        std::error_code ec;
        fs::remove_all(root_, ec);
        KeptPut(root_ / "dev/dri/renderD128", "");
        KeptPut(root_ / "vendors/10_gpu.json",
                "{\"file_format_version\" : \"1.0.0\", \"ICD\" : {\"library_path\" : \"" +
                    (root_ / "libEGL_gpu.so.0").string() + "\"}}");
        KeptPut(root_ / "libEGL_gpu.so.0", "vendor");
        KeptPut(root_ / "vendors/50_named.json", "{\"ICD\": {\"library_path\": \"libEGL_named.so.0\"}}");
        fs::create_directories(root_ / "libs");
        KeptPut(root_ / "own/libhw_pexl.so", "card");
        KeptPut(root_ / "own/krx_glprobe", "probe");
        KeptPut(root_ / "loaded/libEGL.so.1", "loader");
        fs::create_directories(root_ / "data");
    }
    uint64_t Base() const {
        const std::string own = (root_ / "own/libhw_pexl.so").string() + "\n" + (root_ / "own/krx_glprobe").string();
        return base_(Dev().c_str(), own.c_str());
    }
    std::string Dev() const { return (root_ / "dev").string(); }
    std::string File() const { return (root_ / "data/GPULOOK.DAT").string(); }
    std::string Loaded() const { return "\n" + (root_ / "loaded/libEGL.so.1").string(); }
    // The kept answer for the machine as it is now, or empty.
    std::string Kept() const {
        char answer[256] = "";
        return read_(File().c_str(), Base(), answer, sizeof answer) ? answer : "";
    }

    PlatLibrary* lib_ = nullptr;
    KeptBase base_ = nullptr;
    KeptRead read_ = nullptr;
    KeptWrite write_ = nullptr;
    fs::path root_;
    // EGL's own variables as the machine's are left out: each case sets
    // the one it changes.
    ScopedEnv dirs_{"__EGL_VENDOR_LIBRARY_DIRS", nullptr};
    ScopedEnv files_{"__EGL_VENDOR_LIBRARY_FILENAMES", nullptr};
    ScopedEnv software_{"LIBGL_ALWAYS_SOFTWARE", nullptr};
    ScopedEnv driver_{"MESA_LOADER_DRIVER_OVERRIDE", nullptr};
    ScopedEnv platform_{"EGL_PLATFORM", nullptr};
    ScopedEnv libraries_{"LD_LIBRARY_PATH", nullptr};
};

TEST_F(GlKeptTest, AKeptAnswerIsTakenOnlyWhileWhatItDependsOnIsUnchanged) {
    struct Case {
        const char* name;
        const char* file;     // under the test's machine, changed to `text` (removed when null)
        const char* text;
        const char* variable;  // an environment variable set to `value`
        const char* value;
        bool reused;
    } cases[] = {
        {"the same machine", nullptr, nullptr, nullptr, nullptr, true},
        {"a new card node", "dev/dri/card0", "", nullptr, nullptr, false},
        {"the render node gone", "dev/dri/renderD128", nullptr, nullptr, nullptr, false},
        {"an NVIDIA node", "dev/nvidia0", "", nullptr, nullptr, false},
        {"WSL's node", "dev/dxg", "", nullptr, nullptr, false},
        {"another entry in the device folder", "dev/tty0", "", nullptr, nullptr, true},
        {"a vendor file changed", "vendors/10_gpu.json", "{\"ICD\": {\"library_path\": \"libEGL_other.so.0\"}}",
         nullptr, nullptr, false},
        {"a vendor file added", "vendors/20_new.json", "{}", nullptr, nullptr, false},
        {"a vendor file gone", "vendors/50_named.json", nullptr, nullptr, nullptr, false},
        {"a file beside the vendor files", "vendors/README", "notes", nullptr, nullptr, true},
        {"the vendor's library replaced", "libEGL_gpu.so.0", "a newer vendor", nullptr, nullptr, false},
        {"the named vendor library installed", "libs/libEGL_named.so.0", "named", nullptr, nullptr, false},
        {"a library the probe loaded replaced", "loaded/libEGL.so.1", "a newer loader", nullptr, nullptr, false},
        {"the card library rebuilt", "own/libhw_pexl.so", "a newer card", nullptr, nullptr, false},
        {"the probe rebuilt", "own/krx_glprobe", "a newer probe", nullptr, nullptr, false},
        {"LIBGL_ALWAYS_SOFTWARE", nullptr, nullptr, "LIBGL_ALWAYS_SOFTWARE", "1", false},
        {"MESA_LOADER_DRIVER_OVERRIDE", nullptr, nullptr, "MESA_LOADER_DRIVER_OVERRIDE", "zink", false},
        {"EGL_PLATFORM", nullptr, nullptr, "EGL_PLATFORM", "surfaceless", false},
        {"__EGL_VENDOR_LIBRARY_FILENAMES", nullptr, nullptr, "__EGL_VENDOR_LIBRARY_FILENAMES", "/none.json", false},
        {"LD_LIBRARY_PATH", nullptr, nullptr, "LD_LIBRARY_PATH", "/opt/gl/lib", false},
        {"KRX_HW3D_SOFTGL", nullptr, nullptr, "KRX_HW3D_SOFTGL", "0", false},
        {"an unrelated variable", nullptr, nullptr, "KRX_GLKEPT_TEST_UNRELATED", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine();
        const ScopedEnv vendorDirs("__EGL_VENDOR_LIBRARY_DIRS", (root_ / "vendors").c_str());
        const ScopedEnv libraryPath("LD_LIBRARY_PATH", (root_ / "libs").c_str());
        ASSERT_TRUE(write_(File().c_str(), Base(), kKeptAnswer, Loaded().c_str()));
        ASSERT_EQ(Kept(), kKeptAnswer);
        if (c.file && c.text) KeptPut(root_ / c.file, c.text);
        if (c.file && !c.text) fs::remove(root_ / c.file);
        const ScopedEnv variable(c.variable ? c.variable : "KRX_GLKEPT_TEST_NONE", c.value);
        EXPECT_EQ(Kept(), c.reused ? kKeptAnswer : "");
    }
}

// A file that is not a whole kept answer of this machine is passed over
// (the probe then asks), whatever it holds; only a clear answer is kept.
TEST_F(GlKeptTest, ADamagedOrForeignFileIsPassedOver) {
    ASSERT_TRUE(write_(File().c_str(), Base(), kKeptAnswer, Loaded().c_str()));
    std::ifstream in(File(), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(Kept(), kKeptAnswer);
    std::string flipped = good;
    flipped[good.find("software")] = 'S';
    std::string otherPrint = good;
    otherPrint[good.find("FINGERPRINT ") + 12] ^= 1;
    std::string binary(4096, '\0');
    for (size_t i = 0; i < binary.size(); i++) binary[i] = (char)(i * 37 + 11);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"without its end", good.substr(0, good.find("END"))},
        {"its last line cut", good.substr(0, good.size() - 1)},
        {"the answer changed", flipped},
        {"another fingerprint", otherPrint},
        {"another file's text", "[Settings]\nHW3D_DLL_FILENAME=hw_pexl.dll\n"},
        {"binary", binary},
        {"the magic only", "KRX GPU LOOK 1\n"},
        {"a loaded file not named by a path", "KRX GPU LOOK 1\nFINGERPRINT 0000000000000000\nANSWER S\nFILE x\nEND\n"},
        {"too large", good + std::string(70000, '\n')},
        {"a long answer", "KRX GPU LOOK 1\nFINGERPRINT 0000000000000000\nANSWER S" + std::string(5000, 'x') + "\nEND\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeptPut(File(), c.text);
        EXPECT_EQ(Kept(), "");
    }
    fs::remove(File());
    fs::create_directories(File());
    EXPECT_EQ(Kept(), "") << "a folder in its place";
    fs::remove(File());
    // A FIFO is not waited on (no program writes to it: the start would hang).
    ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
    EXPECT_EQ(Kept(), "") << "a FIFO in its place";
    fs::remove(File());
    ASSERT_EQ(mkfifo((root_ / "vendors/60_fifo.json").c_str(), 0600), 0);
    {
        const ScopedEnv vendorDirs("__EGL_VENDOR_LIBRARY_DIRS", (root_ / "vendors").c_str());
        Base();  // returns: a vendor file that is a FIFO is not read
    }
    for (const char* unclear : {"Fno libEGL.so.1", "", "Sa text\nwith two lines", "G\x1b[2J"}) {
        SCOPED_TRACE(unclear);
        EXPECT_FALSE(write_(File().c_str(), Base(), unclear, Loaded().c_str()));
        EXPECT_FALSE(fs::exists(File()));
    }
}

// Programs started together keep their answers at the same time: a reader
// sees one whole file or another, and no temporary file is left.
TEST_F(GlKeptTest, AnswersKeptTogetherNeverLeaveABrokenFile) {
    const uint64_t base = Base();
    ASSERT_TRUE(write_(File().c_str(), base, "G", Loaded().c_str()));
    std::atomic<bool> done{false};
    std::atomic<int> broken{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; w++)
        writers.emplace_back([&, w] {
            const std::string answer = w % 2 ? std::string("G") : kKeptAnswer;
            std::string loaded = Loaded();
            for (int i = 0; i < w * 3; i++) loaded += Loaded();  // files of several sizes
            for (int i = 0; i < 150; i++)
                if (!write_(File().c_str(), base, answer.c_str(), loaded.c_str())) broken++;
        });
    std::thread reader([&] {
        char answer[256];
        while (!done)
            if (!read_(File().c_str(), base, answer, sizeof answer)) broken++;
    });
    for (std::thread& t : writers) t.join();
    done = true;
    reader.join();
    EXPECT_EQ(broken, 0);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(root_ / "data")) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "a temporary file left beside the kept one";
}

}  // namespace

#include "hw3d/gl_kept.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hw3d/gl_devices.h"

extern char** environ;

namespace {

constexpr const char* kMagic = "KRX GPU LOOK 1";
constexpr size_t kMaxFileBytes = 64 * 1024;  // a kept file is a few kilobytes
constexpr size_t kMaxLoaded = 1024;

// FNV-1a, 64 bits, over the fingerprint's words; each word ends with a
// separator so that two inputs cannot run into each other.
struct Print {
    uint64_t h = 0xcbf29ce484222325ull;
    void Bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 0x100000001b3ull;
    }
    void Word(const std::string& s) {
        Bytes(s.data(), s.size());
        Bytes("\n", 1);
    }
    void Number(uint64_t v) { Word(std::to_string(v)); }
    // A file as it stands: its path, and its size, change time, inode and
    // device, or that it is missing.
    void File(const std::string& path) {
        Word(path);
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            Word("-");
            return;
        }
        Number((uint64_t)st.st_size);
        Number((uint64_t)st.st_mtim.tv_sec);
        Number((uint64_t)st.st_mtim.tv_nsec);
        Number((uint64_t)st.st_ino);
        Number((uint64_t)st.st_dev);
    }
};

// The whole of a regular file of at most `limit` bytes, read without
// waiting on anything else in its place (a FIFO would block the start);
// false for anything else.
bool ReadSmall(const std::string& path, size_t limit, std::string* text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (size_t)st.st_size <= limit;
    if (ok) {
        text->resize((size_t)st.st_size + 1);  // one more, to see the file grow
        size_t got = 0;
        for (ssize_t n; got < text->size() && (n = read(fd, text->data() + got, text->size() - got)) > 0;)
            got += (size_t)n;
        text->resize(got);
        ok = got <= limit;
    }
    close(fd);
    return ok;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        for (const dirent* e; (e = readdir(d)) != nullptr;) names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Split(const char* list, char by) {
    std::vector<std::string> parts;
    if (!list) return parts;
    for (const char* at = list;;) {
        const char* end = strchr(at, by);
        const std::string part = end ? std::string(at, (size_t)(end - at)) : std::string(at);
        if (!part.empty()) parts.push_back(part);
        if (!end) break;
        at = end + 1;
    }
    return parts;
}

// The GPU device nodes: their names, device numbers where they are device
// nodes, and for DRM nodes the kernel driver behind them.
void Nodes(Print& p, const std::string& devDir) {
    p.Word("nodes");
    for (int inDri = 0; inDri < 2; inDri++) {
        const std::string dir = inDri ? devDir + "/dri" : devDir;
        for (const std::string& name : Names(dir)) {
            if (!gl_GpuNodeName(name.c_str(), inDri != 0)) continue;
            p.Word(dir + "/" + name);
            struct stat st {};
            p.Number(stat((dir + "/" + name).c_str(), &st) == 0 && S_ISCHR(st.st_mode) ? (uint64_t)st.st_rdev : 0);
            if (!inDri) continue;
            char link[4096];
            const ssize_t n = readlink(("/sys/class/drm/" + name + "/device/driver").c_str(), link, sizeof link - 1);
            const std::string driver = n > 0 ? std::string(link, (size_t)n) : std::string();
            p.Word(driver.substr(driver.rfind('/') + 1));
        }
    }
}

// A library named without a folder, as the loader would find it: through
// LD_LIBRARY_PATH's folders (the system's are covered by its search cache).
void Library(Print& p, const std::string& name) {
    if (name.find('/') != std::string::npos) {
        p.File(name);
        return;
    }
    p.Word(name);
    for (const std::string& dir : Split(getenv("LD_LIBRARY_PATH"), ':')) p.File(dir + "/" + name);
}

// The library a glvnd vendor file names ("library_path"), empty where it
// names none that can be read.
std::string VendorLibrary(const std::string& path) {
    std::string text;
    if (!ReadSmall(path, kMaxFileBytes, &text)) return std::string();
    size_t at = text.find("\"library_path\"");
    if (at == std::string::npos) return std::string();
    at = text.find_first_not_of(" \t\r\n", at + 14);
    if (at == std::string::npos || text[at] != ':') return std::string();
    at = text.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos || text[at] != '"') return std::string();
    std::string name;
    for (at++; at < text.size() && text[at] != '"'; at++) {
        if (text[at] == '\\' && at + 1 < text.size()) at++;
        name += text[at];
    }
    return at < text.size() ? name : std::string();
}

void Vendor(Print& p, const std::string& path) {
    p.File(path);
    const std::string library = VendorLibrary(path);
    if (!library.empty()) Library(p, library);
}

// glvnd's EGL vendor files, in its own folders and those the environment
// names, with the libraries they name.
void Vendors(Print& p) {
    p.Word("vendors");
    std::vector<std::string> dirs = {"/usr/share/glvnd/egl_vendor.d", "/etc/glvnd/egl_vendor.d"};
    for (const std::string& dir : Split(getenv("__EGL_VENDOR_LIBRARY_DIRS"), ':')) dirs.push_back(dir);
    for (const std::string& dir : dirs) {
        p.Word(dir);
        for (const std::string& name : Names(dir))
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) Vendor(p, dir + "/" + name);
    }
    for (const std::string& file : Split(getenv("__EGL_VENDOR_LIBRARY_FILENAMES"), ':')) Vendor(p, file);
    Library(p, "libEGL.so.1");
    p.File("/etc/ld.so.cache");
}

// The environment variables that change what EGL loads or offers.
void Environment(Print& p) {
    static const char* const kPrefixes[] = {"__EGL_", "EGL_", "LIBGL_", "MESA_", "GALLIUM_", "DRI_",
                                            "LD_LIBRARY_PATH=", "LD_PRELOAD=", "KRX_HW3D_SOFTGL="};
    std::vector<std::string> set;
    for (char** e = environ; e && *e; e++)
        for (const char* prefix : kPrefixes)
            if (strncmp(*e, prefix, strlen(prefix)) == 0) {
                set.emplace_back(*e);
                break;
            }
    std::sort(set.begin(), set.end());
    p.Word("environment");
    for (const std::string& e : set) p.Word(e);
}

bool Printable(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c >= 0x20 && c != 0x7f; });
}

bool ClearAnswer(const std::string& a) {
    return a.size() >= 1 && (a[0] == kGlProbeGpu || a[0] == kGlProbeSoftware) && Printable(a);
}

uint64_t WithAnswer(uint64_t base, const std::string& answer, const std::vector<std::string>& loaded) {
    Print p;
    p.h = base;
    p.Word("answer");
    p.Word(answer);
    for (const std::string& path : loaded) p.File(path);
    return p.h;
}

}  // namespace

uint64_t gl_KeptBase(const char* devDir, const char* own) {
    Print p;
    p.Word(kMagic);
    Nodes(p, devDir ? devDir : "/dev");
    Vendors(p);
    Environment(p);
    p.Word("own");
    for (const std::string& path : Split(own, '\n')) p.File(path);
    return p.h;
}

bool gl_KeptRead(const char* file, uint64_t base, char* answer, size_t answerSize) {
    std::string text;
    if (!ReadSmall(file, kMaxFileBytes, &text) || text.empty() || text.back() != '\n') return false;
    const std::vector<std::string> lines = Split(text.c_str(), '\n');
    // The magic, the fingerprint, the answer, the loaded files, the end.
    if (lines.size() < 4 || lines.size() > kMaxLoaded + 4 || lines[0] != kMagic || lines.back() != "END") return false;
    const std::string& print = lines[1];
    if (print.size() != 12 + 16 || print.compare(0, 12, "FINGERPRINT ") != 0 ||
        print.find_first_not_of("0123456789abcdef", 12) != std::string::npos)
        return false;
    const uint64_t want = strtoull(print.c_str() + 12, nullptr, 16);
    if (lines[2].compare(0, 7, "ANSWER ") != 0) return false;
    const std::string said = lines[2].substr(7);
    if (!ClearAnswer(said) || said.size() >= answerSize) return false;
    std::vector<std::string> loaded;
    for (size_t i = 3; i + 1 < lines.size(); i++) {
        if (lines[i].compare(0, 6, "FILE /") != 0 || !Printable(lines[i])) return false;
        loaded.push_back(lines[i].substr(5));
    }
    if (WithAnswer(base, said, loaded) != want) return false;
    memcpy(answer, said.c_str(), said.size() + 1);
    return true;
}

bool gl_KeptWrite(const char* file, uint64_t base, const char* answer, const char* loaded) {
    const std::string said = answer ? answer : "";
    if (!ClearAnswer(said)) return false;
    std::vector<std::string> paths;
    for (const std::string& path : Split(loaded, '\n'))
        if (path[0] == '/' && Printable(path) && paths.size() < kMaxLoaded) paths.push_back(path);
    char print[40];
    snprintf(print, sizeof print, "FINGERPRINT %016llx\n", (unsigned long long)WithAnswer(base, said, paths));
    std::string text = std::string(kMagic) + "\n" + print + "ANSWER " + said + "\n";
    for (const std::string& path : paths) text += "FILE " + path + "\n";
    text += "END\n";
    if (text.size() > kMaxFileBytes) return false;
    // A temporary name of this thread's own beside the file.
    const std::string temp = std::string(file) + "." + std::to_string(getpid()) + "." +
                             std::to_string((long)syscall(SYS_gettid)) + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    size_t put = 0;
    for (ssize_t n; put < text.size() && (n = write(fd, text.data() + put, text.size() - put)) > 0;) put += (size_t)n;
    const bool whole = close(fd) == 0 && put == text.size();
    if (!whole || rename(temp.c_str(), file) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

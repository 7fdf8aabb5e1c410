// The rooms' state is put back where its span ends.
//
// The records (base/life.h): the program itself, with KRX_STATECHECK=1,
// compares every registered record of a span with a clean one at each of
// the span's ends and writes what it found to its simulation log; a single
// flight and a game of a host and a joiner are run so, and every span must
// have ended with all its records clean. This reads no symbol table, so it
// holds in every build.
//
// The state outside the records: a fresh process (this program started
// again) runs the game launched into one flight and back to the menus; at
// each span's first beginning it copies every room's writable data (the
// .data and .bss objects of the room libraries' members, found in this
// program's own symbol table), and at that span's end it compares.
// Whatever differs must be state that lives longer, and the code says so
// where the object is defined: a registered record, or an object registered
// with its lifetime (LIFE_OBJECT, base/life.h) that is the process or a
// span still open at that end. An object nobody registered must be back
// where every span ends. The platform layer lies under the spans: its state
// is the program's. Every registered name must be such an object, and the
// resets the registry runs must be the ones docs/architecture.md's registry
// tables name, for their span.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/life.h"
#include "fixtures/dirs.h"
#include "fixtures/doc_text.h"
#include "run_util.h"
#include "shell/startup.h"

namespace {

const char* const kSpanNames[LIFE_SPANS] = {"process", "menus", "flight", "server level", "client level", "screen"};
const char* const kRooms[] = {"platform", "base",    "display", "input", "sound", "world", "render",
                              "sim",      "net",     "cockpit", "debug", "menu",  "shell"};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- Symbols -----------------------------------------------------------------

// The name as the page writes it: demangled, without the anonymous
// namespace, a function's static as Function::name, a compiler's split
// part (".0") as the whole.
std::string PageName(std::string mangled) {
    const size_t dot = mangled.find('.');
    if (dot != std::string::npos && dot > 0) mangled.resize(dot);
    int status = 0;
    char* d = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string name = status == 0 && d ? d : mangled;
    free(d);
    for (const char* drop : {"(anonymous namespace)::", " const", "[abi:cxx11]"}) {
        for (size_t at = name.find(drop); at != std::string::npos; at = name.find(drop)) name.erase(at, strlen(drop));
    }
    // Parameter lists go.
    std::string out;
    int depth = 0;
    for (char c : name) {
        if (c == '(') depth++;
        if (depth == 0) out += c;
        if (c == ')') depth--;
    }
    return out;
}

// Names of the compiler's and the sanitizers' own data, not the program's
// (DW.ref.* points at the exception personality routine, one weak copy an
// object, which the linker may take from any of them).
bool OwnName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.compare(0, 2, "__") != 0 && name.compare(0, 4, "_ZGV") != 0 &&
           name.compare(0, 3, "_ZT") != 0 && name.compare(0, 7, "DW.ref.") != 0;
}

struct ElfSymbol {
    std::string name;
    std::string file;  // the source file of a local symbol
    uint64_t value = 0, size = 0;
    bool local = false, function = false, data = false;
};

// The symbol table of an ELF image (a linked program or a member of an
// archive). data: an object in a writable data section (.data, .bss).
std::vector<ElfSymbol> ElfSymbols(const uint8_t* image, size_t n) {
    std::vector<ElfSymbol> out;
    // An archive's members are aligned to two bytes only.
    std::vector<uint64_t> aligned((n + 7) / 8);
    memcpy(aligned.data(), image, n);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(aligned.data());
    if (n < sizeof(Elf64_Ehdr) || memcmp(p, ELFMAG, SELFMAG) != 0) return out;
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(p);
    if (eh->e_shoff + uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr) > n) return out;
    const auto* sh = reinterpret_cast<const Elf64_Shdr*>(p + eh->e_shoff);
    const char* shNames = reinterpret_cast<const char*>(p + sh[eh->e_shstrndx].sh_offset);
    std::vector<bool> writable(eh->e_shnum, false);
    for (int i = 0; i < eh->e_shnum; i++) {
        const std::string s = shNames + sh[i].sh_name;
        writable[i] = (sh[i].sh_flags & SHF_WRITE) && !(sh[i].sh_flags & SHF_TLS) &&
                      (s == ".data" || s == ".bss" || s.rfind(".data.", 0) == 0 || s.rfind(".bss.", 0) == 0) &&
                      s.rfind(".data.rel.ro", 0) != 0;
    }
    for (int i = 0; i < eh->e_shnum; i++) {
        if (sh[i].sh_type != SHT_SYMTAB) continue;
        const auto* sym = reinterpret_cast<const Elf64_Sym*>(p + sh[i].sh_offset);
        const char* str = reinterpret_cast<const char*>(p + sh[sh[i].sh_link].sh_offset);
        const size_t count = sh[i].sh_size / sizeof(Elf64_Sym);
        std::string file;
        for (size_t k = 1; k < count; k++) {
            const int type = ELF64_ST_TYPE(sym[k].st_info);
            if (type == STT_FILE) {
                file = str + sym[k].st_name;
                continue;
            }
            ElfSymbol e;
            e.name = str + sym[k].st_name;
            e.local = ELF64_ST_BIND(sym[k].st_info) == STB_LOCAL;
            e.file = e.local ? file : "";
            e.value = sym[k].st_value;
            e.size = sym[k].st_size;
            e.function = type == STT_FUNC && sym[k].st_shndx != SHN_UNDEF;
            e.data = type == STT_OBJECT && sym[k].st_shndx < eh->e_shnum && writable[sym[k].st_shndx] && e.size > 0;
            if ((e.function || e.data) && OwnName(e.name)) out.push_back(e);
        }
    }
    return out;
}

// A room library's member: its source file and the writable objects it defines.
struct Member {
    std::string room, module, file;
    std::set<std::string> locals;
};

// Reads every member of libkrx_<room>.a.
void ArchiveMembers(const std::string& room, std::vector<Member>* members,
                    std::map<std::string, std::pair<std::string, std::string>>* globals) {
    const std::string a = ReadFile(test_BinDir() + "/libkrx_" + room + ".a");
    if (a.compare(0, 8, "!<arch>\n") != 0) return;
    std::string longNames;
    for (size_t at = 8; at + 60 <= a.size();) {
        std::string name = a.substr(at, 16);
        const size_t size = strtoul(a.substr(at + 48, 10).c_str(), nullptr, 10);
        const size_t body = at + 60;
        at = body + size + (size & 1);
        if (body + size > a.size()) break;
        name = name.substr(0, name.find_last_not_of(' ') + 1);
        if (name == "//") {
            longNames = a.substr(body, size);
            continue;
        }
        if (name == "/" || name.empty()) continue;
        if (name[0] == '/') {
            const size_t off = strtoul(name.c_str() + 1, nullptr, 10);
            name = longNames.substr(off, longNames.find('\n', off) - off);
        }
        if (!name.empty() && name.back() == '/') name.pop_back();
        Member m;
        m.room = room;
        m.file = name.size() > 2 && name.compare(name.size() - 2, 2, ".o") == 0 ? name.substr(0, name.size() - 2) : name;
        m.module = m.file.substr(0, m.file.rfind('.'));
        for (const ElfSymbol& s : ElfSymbols(reinterpret_cast<const uint8_t*>(a.data() + body), size)) {
            if (!s.data) continue;
            if (s.local)
                m.locals.insert(s.name);
            else
                (*globals)[s.name] = {room, m.module};
        }
        members->push_back(m);
    }
}

// ---- The watched run (the child) ---------------------------------------------

struct Watched {
    std::string room, module, name;
    bool local = false;
    uintptr_t at = 0;
    size_t size = 0;
};

struct Watch {
    std::vector<Watched> objects;
    std::map<uintptr_t, std::string> functions;
    size_t bytes = 0;
    std::vector<uint8_t> start[LIFE_SPANS];
    bool begun[LIFE_SPANS] = {}, ended[LIFE_SPANS] = {}, open[LIFE_SPANS] = {};
    uint32_t openAtStart[LIFE_SPANS] = {};
    std::set<std::string> report;
};
Watch* g_watch;

uintptr_t LoadBias() {
    uintptr_t bias = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            *static_cast<uintptr_t*>(out) = info->dlpi_addr;
            return 1;  // the program itself comes first
        },
        &bias);
    return bias;
}

// The room objects of this program, with their addresses in this run.
void WatchedObjects(Watch* w) {
    std::vector<Member> members;
    std::map<std::string, std::pair<std::string, std::string>> globals;
    for (const char* room : kRooms) ArchiveMembers(room, &members, &globals);
    const std::string self = ReadFile("/proc/self/exe");
    const uintptr_t bias = LoadBias();
    for (const ElfSymbol& s : ElfSymbols(reinterpret_cast<const uint8_t*>(self.data()), self.size())) {
        if (s.function) {
            w->functions[bias + s.value] = PageName(s.name);
            continue;
        }
        Watched o;
        if (s.local) {
            for (const Member& m : members)
                if (m.file == s.file && m.locals.count(s.name)) {
                    o.room = m.room;
                    o.module = m.module;
                    break;
                }
        } else if (auto g = globals.find(s.name); g != globals.end()) {
            o.room = g->second.first;
            o.module = g->second.second;
        }
        if (o.room.empty()) continue;
        o.name = PageName(s.name);
        o.local = s.local;
        o.at = bias + s.value;
        o.size = s.size;
        w->objects.push_back(o);
        w->bytes += o.size;
    }
}

// Plain loads: the sanitizer's red zones around the objects are read too.
__attribute__((no_sanitize("address"))) void Copy(uint8_t* to, uintptr_t from, size_t n) {
    const volatile uint8_t* p = reinterpret_cast<const volatile uint8_t*>(from);
    for (size_t i = 0; i < n; i++) to[i] = p[i];
}

__attribute__((no_sanitize("address"))) bool Same(const uint8_t* was, uintptr_t at, size_t n) {
    const volatile uint8_t* p = reinterpret_cast<const volatile uint8_t*>(at);
    for (size_t i = 0; i < n; i++)
        if (p[i] != was[i]) return false;
    return true;
}

void Snapshot(const Watch& w, std::vector<uint8_t>* out) {
    out->resize(w.bytes);
    size_t k = 0;
    for (const Watched& o : w.objects) {
        Copy(out->data() + k, o.at, o.size);
        k += o.size;
    }
}

void Seen(LifeSpan span, int32_t begun, LifeReset reset) {
    Watch& w = *g_watch;
    if (reset) {
        auto f = w.functions.find(reinterpret_cast<uintptr_t>(reset));
        w.report.insert(std::string("reset\t") + kSpanNames[span] + "\t" +
                        (f == w.functions.end() ? "?" : f->second));
        return;
    }
    // A screen is as long as a state of the runner: its records are
    // compared by the record check, the rest by the longer spans.
    if (span == LIFE_SCREEN) {
        (begun ? w.begun : w.ended)[span] = true;
        return;
    }
    if (begun) {
        w.open[span] = true;
        if (w.begun[span]) return;
        w.begun[span] = true;
        uint32_t mask = 0;
        for (int s = 0; s < LIFE_SPANS; s++)
            if (w.open[s] && s != span) mask |= 1u << s;
        w.openAtStart[span] = mask;
        Snapshot(w, &w.start[span]);
        return;
    }
    w.open[span] = false;
    if (!w.begun[span] || w.ended[span]) return;
    w.ended[span] = true;
    // The spans open from this one's start to its end: their state may
    // differ.
    uint32_t mask = w.openAtStart[span];
    for (int s = 0; s < LIFE_SPANS; s++)
        if (!w.open[s]) mask &= ~(1u << s);
    size_t k = 0;
    for (const Watched& o : w.objects) {
        if (!Same(w.start[span].data() + k, o.at, o.size))
            w.report.insert(std::string("differs\t") + kSpanNames[span] + "\t" + o.room + "\t" + o.module + "\t" +
                            o.name + "\t" + std::to_string(mask));
        k += o.size;
    }
    w.start[span].clear();
    w.start[span].shrink_to_fit();
}

[[noreturn]] void WatchedRun(const char* reportPath) {
    static Watch w;
    g_watch = &w;
    WatchedObjects(&w);
    life_WatchSet(Seen);
    char program[] = "krx";
    char software[] = "SOFTWARE";
    char* argv[] = {program, software, nullptr};
    const int code = app_WinMain(2, argv);
    life_WatchSet(nullptr);
    FILE* out = fopen(reportPath, "w");
    if (out) {
        for (const Watched& o : w.objects)
            fprintf(out, "object\t%s\t%s\t%s\t%d\n", o.room.c_str(), o.module.c_str(), o.name.c_str(), o.local);
        for (int32_t i = 0; i < life_RecordCount(); i++) {
            const LifeRecord* r = life_RecordGet(i);
            std::string module = r->file;
            module = module.substr(0, module.rfind('.'));
            fprintf(out, "record\t%s\t%s\t%d\t%d\n", module.c_str(), r->name, r->span, r->clean != nullptr);
        }
        for (int s = 1; s < LIFE_SPANS; s++) fprintf(out, "span\t%s\t%d\t%d\n", kSpanNames[s], w.begun[s], w.ended[s]);
        for (const std::string& line : w.report) fprintf(out, "%s\n", line.c_str());
        fprintf(out, "exit\t%d\n", code);
        fclose(out);
    }
    _exit(out ? 0 : 3);
}

// ---- The page ----------------------------------------------------------------

// The span a text starts with (blanks before it skipped), or -1.
int SpanOf(const std::string& text) {
    const size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return -1;
    for (int s = LIFE_SPANS - 1; s >= 0; s--)
        if (text.compare(at, strlen(kSpanNames[s]), kSpanNames[s]) == 0) return s;
    return -1;
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); i++) {
        if (row[i] == '|') {
            cells.push_back(cell.substr(cell.find_first_not_of(' ') == std::string::npos ? cell.size()
                                                                                          : cell.find_first_not_of(' ')));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

// The registry's tables of docs/architecture.md: span\treset.
struct Page {
    std::set<std::string> resets;
};

Page ReadPage(const std::string& text) {
    Page page;
    std::istringstream in(text);
    std::string line, part;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            part = line;
            continue;
        }
        if (line.rfind("| `", 0) != 0) continue;
        const std::vector<std::string> cells = Cells(line);
        if (part.rfind("## The lifetime registry", 0) == 0 && cells.size() >= 2) {
            // "`a`, `b` (`file`)" with "span a, span b": in pairs, or each
            // reset for every span named.
            const std::vector<std::string> names = test_Quoted(cells[0].substr(0, cells[0].find(" (")));
            std::vector<int> spans;
            std::istringstream words(cells[1]);
            for (std::string w; std::getline(words, w, ',');) {
                const int span = SpanOf(w);
                if (span >= 0) spans.push_back(span);
            }
            for (size_t i = 0; i < names.size(); i++)
                for (size_t k = 0; k < spans.size(); k++)
                    if (names.size() != spans.size() || i == k)
                        page.resets.insert(std::string(kSpanNames[spans[k]]) + "\t" + names[i]);
        }
    }
    return page;
}

// Whether a module's source (room/module.cpp or .h, in any room) names an
// object outside the lines that register state: the name, or a function
// static's own name, as a whole word.
bool SourceNames(const std::string& module, const std::string& object) {
    const size_t scope = object.rfind("::");
    const std::string word = scope == std::string::npos ? object : object.substr(scope + 2);
    auto wordChar = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (const char* room : kRooms)
        for (const char* ext : {".cpp", ".h"}) {
            std::istringstream text(ReadFile(test_SourceDir() + "/" + room + "/" + module + ext));
            for (std::string line; std::getline(text, line);) {
                if (line.find("LIFE_") != std::string::npos) continue;
                for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1))
                    if ((at == 0 || !wordChar(line[at - 1])) &&
                        (at + word.size() == line.size() || !wordChar(line[at + word.size()])))
                        return true;
            }
        }
    return false;
}

// One flight launched from the main screen: the gun fired, the flight left
// and its debriefing answered back to the briefing, then the menus until the
// end.
std::string OneFlight() {
    return std::string(kRunToBriefing) +
           "700 key RETURN\n760 keydown Z\n790 keyup Z\n1000 key ESCAPE\n1010 keydown Y\n1010 char Y\n"
           "1011 keyup Y\n1100 key 2\n1100 char 2\n";
}

TEST(KrxStateRun, EveryRoomPutsItsStateBackWhereItsSpanEnds) {
    if (const char* report = getenv("KRX_STATE_REPORT")) WatchedRun(report);

    const std::string dir = run_FreshDataDir("state");
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/script.txt", std::ios::binary) << OneFlight();
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string report = dir + "/state.txt";
    const RunResult r = run_Program(self, {"--gtest_filter=KrxStateRun.EveryRoomPutsItsStateBackWhereItsSpanEnds"}, dir,
                                    {"KRX_STATE_REPORT=" + report, "KRX_SCRIPT=" + dir + "/script.txt",
                                     "KRX_MAXTICKS=1250", "KRX_SIMLOG=" + dir + "/sim.log"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Page page = ReadPage(ReadFile(test_SourceDir() + "/docs/architecture.md"));
    ASSERT_FALSE(page.resets.empty());

    const std::string text = ReadFile(report);
    // What the code registered: module and name, with the span and whether
    // the record check compares it (a record of a span, whose lifetime that
    // check holds to in every build).
    struct Registered {
        int span = LIFE_PROCESS;
        bool compared = false;
    };
    std::map<std::string, Registered> registered;
    // A global's name is the program's own: it may be registered beside its
    // definition in another file than the member the linker took it from
    // (an inline variable of a header).
    std::map<std::string, Registered> byName;
    std::set<std::string> globals;
    std::istringstream in(text);
    std::string line, leaks, resets, stale;
    std::set<std::string> ran, found;
    std::vector<std::vector<std::string>> differs;
    int spans = 0;
    bool exited = false;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream words(line);
        for (std::string w; std::getline(words, w, '\t');) f.push_back(w);
        if (f[0] == "record" && f.size() >= 5) {
            registered[f[1] + "\t" + f[2]] = byName[f[2]] = {std::stoi(f[3]), f[4] == "1"};
        } else if (f[0] == "object") {
            found.insert(f[2] + "\t" + f[3]);
            if (f[4] == "0") globals.insert(f[3]);
        } else if (f[0] == "span") {
            EXPECT_EQ(f[2] + f[3], "11") << "the span " << f[1] << " did not begin and end in the run";
            spans++;
        } else if (f[0] == "differs") {
            differs.push_back(f);
        } else if (f[0] == "reset") {
            ran.insert(f[1] + "\t" + f[2]);
            if (!page.resets.count(f[1] + "\t" + f[2]))
                resets += "\n  " + f[2] + " runs for the " + f[1] + " but the registry's tables lack it";
        } else if (f[0] == "exit") {
            exited = true;
            EXPECT_EQ(f[1], "0");
        }
    }
    EXPECT_TRUE(exited) << "no report from the watched run:\n" << r.err;
    EXPECT_FALSE(registered.empty()) << "no record registered";
    EXPECT_EQ(spans, LIFE_SPANS - 1);
    for (const std::vector<std::string>& f : differs) {
        // span, room, module, object, the spans open from start to end.
        const Registered* reg = nullptr;
        if (auto m = registered.find(f[3] + "\t" + f[4]); m != registered.end())
            reg = &m->second;
        else if (auto g = byName.find(f[4]); g != byName.end() && globals.count(f[4]))
            reg = &g->second;
        if (reg && reg->compared) continue;
        // Put back no later than the end of the span registered: the
        // process, or a span that stayed open. What nobody registered
        // belongs to every span; the platform's state is the program's.
        const uint32_t open = std::stoul(f[5]);
        const int declared = f[2] == "platform" ? LIFE_PROCESS : reg ? reg->span : -1;
        if (declared != LIFE_PROCESS && (declared < 0 || !(open & (1u << declared))))
            leaks += "\n  " + f[2] + "/" + f[3] + ": " + f[4] + " (registered: " +
                     (declared < 0 ? std::string("none") : kSpanNames[declared]) + ") at the end of the " + f[1];
    }
    for (const std::string& named : page.resets)
        if (!ran.count(named)) resets += "\n  " + named.substr(named.find('\t') + 1) + " is in the tables, not run";
    // A registered name that is no room's writable object: gone, renamed or
    // moved to another module. An optimising compiler may keep an object
    // in a register or fold it away, so a name this build lacks is stale
    // only when its module's source names it nowhere but in registrations.
    for (const auto& [name, r] : registered)
        if (!found.count(name) && !globals.count(name.substr(name.find('\t') + 1)) && !SourceNames(name.substr(0, name.find('\t')), name.substr(name.find('\t') + 1)))
            stale += "\n  " + name.substr(0, name.find('\t')) + ": " + name.substr(name.find('\t') + 1);
    EXPECT_EQ(stale, "") << "registered names that no room's writable data holds";
    EXPECT_EQ(leaks, "") << "state that differs where its span ends: a reset missing, or the object outlives the span "
                            "and is to be registered with its lifetime next to it (LIFE_OBJECT, base/life.h)";
    EXPECT_EQ(resets, "");
}

// ---- The records ----------------------------------------------------------------

// What the state check of a run wrote to its simulation log: how often each
// span ended ("state end SPAN records=N"), and the records found dirty
// ("state dirty SPAN FILE:NAME").
struct StateChecks {
    std::map<std::string, int> ends;
    std::string dirty;
};

StateChecks ReadStateChecks(const std::string& log) {
    StateChecks c;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tick, kind, what, span;
        words >> tick >> kind >> what >> span;
        if (kind != "state") continue;
        if (what == "end") c.ends[span]++;
        if (what == "dirty") c.dirty += "\n  " + line;
    }
    return c;
}

// Every span in `spans` ended at least once in the run, and every record
// was clean at every end.
void ExpectCleanEnds(const std::string& who, const std::string& log, const std::vector<std::string>& spans) {
    const StateChecks c = ReadStateChecks(log);
    for (const std::string& span : spans) EXPECT_GT(c.ends.count(span) ? c.ends.at(span) : 0, 0) << who << ": " << span;
    EXPECT_EQ(c.dirty, "") << who << ": records not clean where their span ended";
}

TEST(KrxStateRun, RecordsAreCleanWhereTheirSpansEndInAFlight) {
    const std::string dir = run_FreshDataDir("state_records");
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_Krx(dir, OneFlight(), 1250, &log, {"KRX_STATECHECK=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectCleanEnds("single flight", log, {"menus", "flight", "server-level", "client-level", "screen"});
}

// A host that plays and a joiner: each leaves the flight (Escape, Y), the
// joiner first; then both close.
TEST(KrxStateRun, RecordsAreCleanWhereTheirSpansEndInAHostedGame) {
    const std::string port = run_FreePort();
    const std::string leave = "100 key ESCAPE\n110 keydown Y\n110 char Y\n111 keyup Y\n";
    const std::string joinerName = "state_join";
    RunPeer host{"state_host",
                 run_WaitFile(run_DataDirName(joinerName) + "/sim.log", "client stop") + leave +
                     "0 wait log server stop\n" + kRunAfterTheJoiner,
                 6000,
                 {"KRX_LAUNCH=host:" + port, "KRX_STATECHECK=1"}};
    RunPeer joiner{joinerName, std::string(kRunJoinerFlies) + leave + "0 wait log client stop\n20 close\n", 6000,
                   {"KRX_LAUNCH=join:127.0.0.1:" + port, "KRX_STATECHECK=1"}};
    ASSERT_TRUE(run_HostAndJoin(host, joiner));
    ASSERT_EQ(host.result.exitCode, 0) << host.result.err;
    ASSERT_EQ(joiner.result.exitCode, 0) << joiner.result.err;
    ASSERT_NE(joiner.log.find("client start mode=remote"), std::string::npos) << joiner.result.err;
    ExpectCleanEnds("host", host.log, {"menus", "flight", "server-level", "client-level", "screen"});
    ExpectCleanEnds("joiner", joiner.log, {"menus", "flight", "client-level", "screen"});
}

}  // namespace

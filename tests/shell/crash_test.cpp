// Crash handling and dumps: the context dump written from a made-up fault,
// the symbol map and its look-ups, the packet dump, screenshot names and
// the crash handler's steps.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/mem.h"
#include "display/otw.h"
#include "fixtures/heaps.h"
#include "fixtures/workdir.h"
#include "net/msgtrace.h"
#include "net/net_state.h"
#include "platform/crash.h"
#include "platform/files.h"
#include "platform/window.h"
#include "shell/dump.h"
#include "base/app.h"
#include "shell/mainloop.h"
#include "shell/shell_state.h"
#include "base/symmap.h"

namespace {

// The format attribute lets the compiler check each call's arguments against its printf format;
// Fmt builds the expected dump text from live addresses and counts.
std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* f, ...) {
    // vsnprintf cuts anything past 1023 characters, so an expected string built here must stay
    // below that or its comparison fails.
    char buf[1024];
    va_list ap;
    va_start(ap, f);
    vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

// Only lines after the "Address" header are symbols. Of the seven lines after it, four load
// (Alpha, Beta, BetaAlias, Gamma, count 4). The six-word, no-colon and bad-hex lines are dropped,
// and the tab-separated, CRLF-ended Gamma line still reads. The one-word first line names the
// module "sample".
const char* const kSampleMap =
    " sample\n"
    "\n"
    " 0001:00000500       Early          0000000000000500 f   early.o\n"  // before the symbols start: ignored
    "  Address         Publics by Value              Rva+Base       Lib:Object\n"
    "\n"
    " 0001:00001000       Alpha          0000000000001000 f   alpha.o\n"
    " 0001:00002000       Beta           0000000000002000     beta.o\n"
    " 0001:00002000       BetaAlias      0000000000002000 f   beta.o\n"
    " 0001:00003000       Six words here 0000000000003000 f   six.o\n"  // six words: skipped
    " 00013000            NoColon        0000000000003000 f   nocolon.o\n"
    " 0001:00004000       BadHex         zz00 f   bad.o\n"
    "\r\n"
    " 0001:00005000\tGamma\t0000000000005000\tf\tgamma.o\r\n";

// Each case runs in a fresh work directory with fresh heaps, no server and reset dump settings.
// Its files and dump text therefore hold only what that case sets up.
class Crash : public ::testing::Test {
protected:
    TestWorkDir work;

    void SetUp() override {
        // The last argument 0 keeps a KRX_PLATFORM already set in the environment; headless is
        // used only when none is.
        setenv("KRX_PLATFORM", "headless", 0);
        // No server, and the client's names all free, as before a game.
        net_Flight.server.Server.player = nullptr;
        net_Process.server.ServerPlayerPtr = nullptr;
        // Every client slot gets the same empty-named entry, which the dumps list as "EMPTY!"
        // unless a case fills a slot.
        for (PlayerTableEntry& e : net_Process.player.player_Table) e = PlayerTableEntry{{}, {}, 0, 0xFFFF};
        ASSERT_TRUE(work.Enter("krx_crash"));
        // Fresh heaps, so the block counts and listings in a dump come from this case's
        // allocations alone.
        ASSERT_EQ(test_HeapsFresh(0x10000, 0x10000, 0x10000), 0);
        // The third field is the number of stack words dumped; 8 matches FakeFault's eight-word
        // stack, so both stack sections cover exactly that array.
        shell_Process.dump.app_DumpSettings = AppDumpSettings{1, nullptr, 8, 0, ""};
        app_Process.app_StatusString[0] = app_Process.app_PakInfoString[0] = 0;
        shell_Process.dump.app_LevelObjectNumber = shell_Process.dump.app_LevelObjectTotal = 0;
    }
    void TearDown() override {
        app_SymbolsFree();
        // 64 words is the value the guard itself installs (see
        // GuardRunsTheBodyAndSetsTheDumpWords), restored for whatever runs next.
        shell_Process.dump.app_DumpSettings = AppDumpSettings{1, nullptr, 64, 0, ""};
        work.Leave();
    }
    static std::string Read(const std::string& path) { return test_ReadText(path); }
    static void Write(const std::string& path, const std::string& text) { test_WriteText(path, text); }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// ---- The context dump ------------------------------------------------------------

alignas(16) uint8_t g_code[64];

// pc points at g_code[16], where g_code[i] == i, so the 16 bytes before pc and the 16 at pc are
// readable and known. sp points at the struct's own eight words.
struct FakeFault {
    PlatCrashContext ctx{};
    uintptr_t stack[8]{};
    FakeFault() {
        for (int i = 0; i < 64; i++) g_code[i] = (uint8_t)i;
        ctx.signal = 11;
        ctx.pc = (uintptr_t)&g_code[16];
        ctx.sp = (uintptr_t)stack;
        // "EFL" is printed as "EFlags"; 0x246 appears as decimal 582. RSP and RIP repeat sp and
        // pc.
        const char* names[] = {"RAX", "RSP", "RIP", "EFL"};
        const uint64_t values[] = {1, (uint64_t)ctx.sp, (uint64_t)ctx.pc, 0x246};
        for (int i = 0; i < 4; i++) {
            ctx.regNames[i] = names[i];
            ctx.regs[i] = values[i];
        }
        ctx.regCount = 4;
        ctx.segNames[0] = "SegCs";
        ctx.segs[0] = 0x33;
        ctx.segCount = 1;
    }
};

TEST_F(Crash, ContextDumpSectionsInOrder) {
    // The sample map placed so that Alpha starts at the code bytes.
    const uintptr_t base = (uintptr_t)&g_code[0] - 0x1000;
    Write("SAMPLE.MAP", kSampleMap);
    // Loading at this base puts Alpha (map offset 0x1000) exactly at &g_code[0], so pc =
    // &g_code[16] reads as "Alpha ..., 16 bytes [$10]".
    ASSERT_EQ(app_SymbolsPrepareFrom("SAMPLE.MAP", base), 0);
    FakeFault f;
    f.stack[0] = base + 0x1010;           // Alpha + 16
    // Gamma is the last symbol: an address 0x3FFF past it is still named, while 0x4000 past it
    // prints only the value. app_MapFind has no such limit (the ~0 case below).
    f.stack[1] = base + 0x5000 + 0x3FFF;  // last byte still named
    f.stack[2] = base + 0x5000 + 0x4000;  // too far past Gamma: value only
    f.stack[3] = base - 1;                // below every symbol
    snprintf(app_Process.app_StatusString, sizeof app_Process.app_StatusString, "front end");
    snprintf(app_Process.app_PakInfoString, sizeof app_Process.app_PakInfoString, "pak_LoadPakEx : attempting \"A.PAK\"");
    shell_Process.dump.app_LevelObjectNumber = 3;
    shell_Process.dump.app_LevelObjectTotal = 9;
    // A named 2000-byte block, so the SYSMEM listing must show its size, name and serial.
    void* block = mem_GlobalAllocNamed("crash test block", 2000);
    const MemGlobalState* g = mem_GlobalStateGet();

    ASSERT_EQ(app_DumpExceptionToFile(&f.ctx, "dump.txt"), 0);
    const std::string d = Read("dump.txt");
    // The serial is read from the header before the free, since the header is not the test's to
    // read after it.
    const uint32_t serial = mem_GlobalHeaderOf(block)->serial;
    mem_GlobalFreeNamed(block);

    // rfind with position 0 matches only at the start, so this checks the dump begins with its
    // title.
    EXPECT_EQ(d.rfind("Context dump of\nExecutable  : ", 0), 0u) << d;
    EXPECT_TRUE(Has(d, "\nTimestamp   : ")) << d;
    EXPECT_TRUE(Has(d, "AppString = \"front end\"\n\n"
                       "PakInfoString = \"pak_LoadPakEx : attempting \"A.PAK\"\"\n\n"
                       "LevelObjectNumber = 3 / 9\n\n"))
        << d;
    EXPECT_TRUE(Has(d, Fmt("Dump Information = \"$%8.8lx Alpha (alpha.o), 16 bytes [$10]\"\n\n",
                           (unsigned long)(uintptr_t)&g_code[0])))
        << d;
    EXPECT_TRUE(Has(d, Fmt("RAX: 0x00000001 (1)\nRSP: 0x%8.8lx (%ld)\nRIP: 0x%8.8lx (%ld)\n"
                           "EFlags: 0x00000246 (582)\n\nSegCs: 0x00000033 (51)\n",
                           (unsigned long)f.ctx.sp, (long)f.ctx.sp, (unsigned long)f.ctx.pc, (long)f.ctx.pc)))
        << d;
    // With g_code[i] == i and pc at index 16, the line before lists bytes 0..f and the line at pc
    // lists 10..1f, in hex without zero padding.
    EXPECT_TRUE(Has(d, "Code bytes before EIP: 0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f \n"
                       "Code bytes at EIP:    10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f \n\n"))
        << d;
    std::string words = "Stack:\n";
    // The first stack section prints each of the eight raw words as %08lx, followed by a blank
    // line.
    for (uintptr_t w : f.stack) words += Fmt("%08lx ", (unsigned long)w);
    EXPECT_TRUE(Has(d, words + "\n\n")) << d;
    const unsigned long alpha = base + 0x1000, gamma = base + 0x5000;
    // The second section names each word. stack[0] is Alpha+16, stack[1] is Gamma+16383, and
    // stack[2] and stack[3] have no symbol, so only "$addr :" is printed.
    EXPECT_TRUE(Has(d, Fmt("Stack:\n$%8.8lx : $%8.8lx Alpha (alpha.o) (16 bytes [$10])\n"
                           "$%8.8lx : $%8.8lx Gamma (gamma.o) (16383 bytes [$3fff])\n"
                           "$%8.8lx :\n$%8.8lx :\n",
                           alpha + 0x10, alpha, gamma + 0x3FFF, gamma, gamma + 0x4000, (unsigned long)(base - 1))))
        << d;
    // All eight words lie in readable memory, so no stack error may appear.
    EXPECT_FALSE(Has(d, "STACK ERROR")) << d;
    // Server, players and heaps, in that order, after the stack.
    const size_t server = d.find("\n\nServerPlayerPtr = $00000000\n\n\n"
                                 "Server.send_buffer_ptr = $00000000\nServer.send_buffer_size = 0 bytes.\n\n\n"
                                 "Player Information (SERVER) : Server.player = NULL\nPlayer Information (CLIENT)\n"
                                 "000: EMPTY!\n");
    ASSERT_NE(server, std::string::npos) << d;
    // The client table runs to slot 015 and is followed directly by the main heap listing.
    EXPECT_TRUE(Has(d, "015: EMPTY!\n\n\n=====================================\n[MEMMGR]\nptr ")) << d;
    const size_t sysmem = d.find("=====================================\n[SYSMEM]\n");
    const size_t tempmem = d.find("=====================================\n[TEMPMEM]\n");
    EXPECT_TRUE(server < sysmem && sysmem < tempmem && tempmem != std::string::npos) << d;
    // By now the block is freed, so the count the dump saw with it allocated is one more than
    // g->count.
    EXPECT_TRUE(Has(d, Fmt("Number of memory blocks currently allocated : %ld\n", (long)g->count + 1))) << d;
    EXPECT_TRUE(Has(d, Fmt("#%4ld:     2000 bytes [  2K], id=0, %5.5ld \"crash test block\"\n", (long)serial,
                           (long)serial)))
        << d;
    EXPECT_FALSE(Has(d, "MEM DUMP ERROR")) << d;
}

// The server's event list and the player tables are the live server's and
// client's: the slot being served and its queued events (newest first,
// with the score count), the slots in use with their aircraft, the client's
// player names; a damaged pointer costs its own text only.
TEST_F(Crash, ServerEventsAndPlayerTablesAreTheLiveOnes) {
    // Static, so the addresses stored in the server globals point at storage that outlives this
    // scope; the globals are cleared again right after the dump.
    static PlayerSlot slots[SERVER_PLAYERS];
    for (PlayerSlot& p : slots) p = PlayerSlot{};
    slots[0].inUse = 1, slots[0].remote = 1, slots[0].playerId = 7, slots[0].score = 120, slots[0].side = 2;
    slots[0].name = "Maverick";
    // The aircraft pointer is only printed as $00001234; the "F-22" after it in the expected line
    // is the block name set below.
    slots[0].aircraft = reinterpret_cast<ObjectRecord*>(uintptr_t{0x1234});
    snprintf(slots[0].block.name, sizeof slots[0].block.name, "F-22");
    slots[3].inUse = 1, slots[3].playerId = 9;
    // Slot 3's name cannot be read: its line shows "" and the lines around it are still written.
    slots[3].name = reinterpret_cast<const char*>(uintptr_t{16});  // unreadable
    static NetQueuedMessage scores, text;
    scores = NetQueuedMessage{};
    text = NetQueuedMessage{};
    // The first word is the record type and the second its length (12, printed as "12 bytes"). The
    // 5 at offset 8 is what the dump shows as num_scores.
    const uint8_t scoresRecord[12] = {0x0B, 0, 12, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    memcpy(scores.record, scoresRecord, sizeof scoresRecord);
    scores.length = sizeof scoresRecord;
    const uint8_t textRecord[20] = {0x09, 0, 20, 0, 3, 0, 0, 0, 0, 0, 'H', 'i'};
    memcpy(text.record, textRecord, sizeof textRecord);
    text.length = sizeof textRecord;
    // The text event heads the list and links to the scores event, so the dump numbers them 001
    // and 002 in link order.
    text.link.next = &scores.link;
    slots[0].pendingEvents = &text.link;
    net_Flight.server.Server.player = slots;
    net_Process.server.ServerPlayerPtr = &slots[0];
    // Fields in order are name, plane, player_type and squad, as the expected "squad=3,
    // player_type=2" line shows.
    net_Process.player.player_Table[0] = PlayerTableEntry{"Maverick", "F-22", 2, 3};
    net_Process.player.player_Table[5] = PlayerTableEntry{"Goose", "F-16", 1, 0};

    FakeFault f;
    ASSERT_EQ(app_DumpExceptionToFile(&f.ctx, "dump.txt"), 0);
    const std::string d = Read("dump.txt");
    // Cleared straight after the dump, so nothing later in the process walks these static slots
    // through the globals.
    net_Flight.server.Server.player = nullptr;
    net_Process.server.ServerPlayerPtr = nullptr;
    EXPECT_TRUE(Has(d, Fmt("ServerPlayerPtr = $%8.8lx\nplayer->event_list ($%8.8lx):\n"
                           "001:       20 bytes, \"EVENT_TEXT\"\n"
                           "002:       12 bytes, \"EVENT_SCORES\"\n\tnum_scores = 5\n\n\n",
                           (unsigned long)(uintptr_t)&slots[0], (unsigned long)(uintptr_t)&text.link)))
        << d;
    EXPECT_TRUE(Has(d, "Player Information (SERVER)\n"
                       "000: id=7, s=120, type=2, remote \"Maverick\", dcb=$00001234 \"F-22\"\n"
                       "001: EMPTY!\n002: EMPTY!\n"
                       "003: id=9, s=0, type=0, local \"\", dcb=NULL!\n004: EMPTY!\n"))
        << d;
    EXPECT_TRUE(Has(d, "015: EMPTY!\nPlayer Information (CLIENT)\n"
                       "000: \"Maverick\", \"F-22\", squad=3, player_type=2\n001: EMPTY!\n"))
        << d;
    EXPECT_TRUE(Has(d, "004: EMPTY!\n005: \"Goose\", \"F-16\", squad=0, player_type=1\n006: EMPTY!\n")) << d;
}

TEST_F(Crash, DumpWithoutMapAndWithUnreadableAddresses) {
    // The missing map's failure result is not checked here; its message must appear in the dump
    // instead.
    app_SymbolsPrepareFrom("NOWHERE.MAP", 0);
    FakeFault f;
    // pc 8 leaves no readable byte at it, and pc-16 would lie below zero, so both code lines
    // report the IP error.
    f.ctx.pc = 8;    // no code there, nor 16 bytes before it
    f.ctx.sp = 16;   // nor a stack
    ASSERT_EQ(app_DumpExceptionToFile(&f.ctx, "dump.txt"), 0);
    const std::string d = Read("dump.txt");
    EXPECT_TRUE(Has(d, "Dump Information = \"Can't load \"NOWHERE.MAP\"\"\n\n")) << d;
    EXPECT_TRUE(Has(d, "Code bytes before EIP:<IP ERROR>\nCode bytes at EIP:    <IP ERROR>\n\n")) << d;
    EXPECT_TRUE(Has(d, "Stack:\n\nStack: Unable to load \"NOWHERE.MAP\".\n")) << d;

    // With a map, a stack that cannot be read ends its section.
    Write("SAMPLE.MAP", kSampleMap);
    // Loaded at base 0, Alpha starts at 0x1000, so pc 8 lies below every symbol and is "not
    // found".
    ASSERT_EQ(app_SymbolsPrepareFrom("SAMPLE.MAP", 0), 0);
    ASSERT_EQ(app_DumpExceptionToFile(&f.ctx, "dump2.txt"), 0);
    const std::string d2 = Read("dump2.txt");
    EXPECT_TRUE(Has(d2, "Dump Information = \"$00000008 : Function not found\"")) << d2;
    // With sp 16 unreadable, the raw section is empty and the named section ends with STACK ERROR.
    // The dump still goes on to the server part.
    EXPECT_TRUE(Has(d2, "Stack:\n\nStack:\n\nSTACK ERROR\n\n\nServerPlayerPtr")) << d2;
}

TEST_F(Crash, StackRunningIntoUnreadableMemory) {
    // Two words at the end of a readable page, then a page that cannot be read.
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    // Two pages, the second made unreadable, so the stack words sit just before a boundary that
    // any read past them must hit.
    auto* area = (uint8_t*)mmap(nullptr, page * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(mprotect(area + page, page, PROT_NONE), 0);
    auto* words = (uintptr_t*)(area + page - 16);
    words[0] = 0x1004;
    words[1] = 0x2000;
    Write("SAMPLE.MAP", kSampleMap);
    // Eight words are requested but only two are readable: the raw section lists two and stops,
    // and the named one adds STACK ERROR.
    ASSERT_EQ(app_SymbolsPrepareFrom("SAMPLE.MAP", 0), 0);
    FakeFault f;
    f.ctx.sp = (uintptr_t)words;
    ASSERT_EQ(app_DumpExceptionToFile(&f.ctx, "dump.txt"), 0);
    munmap(area, page * 2);
    const std::string d = Read("dump.txt");
    // 0x2000 is shared by Beta and BetaAlias, and the lookup gives BetaAlias, the one later in the
    // file, at 0 bytes in. 0x1004 is Alpha+4.
    EXPECT_TRUE(Has(d, "Stack:\n00001004 00002000 \n\n"
                       "Stack:\n$00001004 : $00001000 Alpha (alpha.o) (4 bytes [$4])\n"
                       "$00002000 : $00002000 BetaAlias (beta.o) (0 bytes [$0])\n\nSTACK ERROR\n"))
        << d;
}

TEST_F(Crash, AFaultWhileListingTheHeapsEndsOnlyThatSection) {
    void* data = mem_AllocEx(64, 4, "fine");
    ASSERT_NE(data, nullptr);
    // Listing the heaps must read this tag and fault; the dump writes MEM DUMP ERROR and still
    // prints the block count after it.
    mem_TagSet(data, reinterpret_cast<const char*>(uintptr_t{16}));  // a tag that cannot be read
    FakeFault f;
    ASSERT_EQ(app_DumpExceptionToFile(&f.ctx, "dump.txt"), 0);
    // The tag is restored before anything else lists the heaps.
    mem_TagSet(data, "fine");
    const std::string d = Read("dump.txt");
    EXPECT_TRUE(Has(d, "\nMEM DUMP ERROR\nNumber of memory blocks currently allocated : ")) << d;
    // The faulted listing must not leave a different heap current.
    EXPECT_EQ(mem_Process.mem_CurrentHeap, &mem_Process.mem_MainHeap);
}

TEST_F(Crash, DumpFileThatCannotBeCreated) {
    FakeFault f;
    // Both a directory that does not exist and a null context make the dump fail with -1.
    EXPECT_EQ(app_DumpExceptionToFile(&f.ctx, "no/such/dir/dump.txt"), -1);
    EXPECT_EQ(app_DumpExceptionToFile(nullptr, "dump.txt"), -1);
}

TEST_F(Crash, DumpInfoNamesTheFunctionAtAnAddress) {
    Write("SAMPLE.MAP", kSampleMap);
    // At base 0x400000: 0x405123 is map offset 0x5123, so Gamma (0x5000) + 0x123 = 291 bytes.
    // 0x400FFF is offset 0xFFF, below Alpha, so "not found".
    ASSERT_EQ(app_SymbolsPrepareFrom("SAMPLE.MAP", 0x400000), 0);
    app_DumpInfoSet(0x405123);
    EXPECT_STREQ(shell_Process.dump.app_DumpSettings.info, "$00405000 Gamma (gamma.o), 291 bytes [$123]");
    app_DumpInfoSet(0x400FFF);
    EXPECT_STREQ(shell_Process.dump.app_DumpSettings.info, "$00400fff : Function not found");
    app_DumpInfoSet(0x1000);  // below the load base
    EXPECT_STREQ(shell_Process.dump.app_DumpSettings.info, "$00001000 : Function not found");
}

// ---- The crash handler ---------------------------------------------------------------

int g_callbacks = 0;
void CountCallback(void) { g_callbacks++; }

TEST_F(Crash, HandlerRunsOnceAndEndsWithTheCrashCallback) {
    g_callbacks = 0;
    void (*saved)(void) = shell_Process.mainloop.app_CrashCallback;
    app_CrashCallbackSet(CountCallback);
    shell_Process.dump.app_DumpSettings.fileName = "first.txt";
    FakeFault f;
    // The first call writes first.txt, marks the handler entered and runs the callback once.
    EXPECT_EQ(app_CrashHandle(&f.ctx), 0);
    EXPECT_EQ(shell_Process.dump.app_DumpSettings.entered, 1);
    shell_Process.dump.app_DumpSettings.fileName = "second.txt";
    // While entered stays set, a second call writes no file and runs no callback; g_callbacks is
    // still 1.
    EXPECT_EQ(app_CrashHandle(&f.ctx), 0);
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_TRUE(std::filesystem::exists("first.txt"));
    EXPECT_FALSE(std::filesystem::exists("second.txt"));

    // Dumping off: the handler still restores and saves.
    shell_Process.dump.app_DumpSettings = AppDumpSettings{0, "third.txt", 8, 0, ""};
    EXPECT_EQ(app_CrashHandle(&f.ctx), 0);
    EXPECT_EQ(g_callbacks, 2);
    EXPECT_FALSE(std::filesystem::exists("third.txt"));
    // Put back the callback that was there before, so later cases see the usual one.
    app_CrashCallbackSet(saved);
}

TEST_F(Crash, GuardRunsTheBodyAndSetsTheDumpWords) {
    shell_Process.dump.app_DumpSettings = AppDumpSettings{0, "x.txt", 256, 0, ""};
    // The body sees 64 stack words (64 + 1000 = 1064), not the 256 set above. The guard installs
    // its own settings, enabled with no file name, before the body runs.
    EXPECT_EQ(app_CrashGuardRun([]() -> int32_t { return shell_Process.dump.app_DumpSettings.stackWords + 1000; }), 1064);
    EXPECT_EQ(shell_Process.dump.app_DumpSettings.enabled, 1);
    EXPECT_EQ(shell_Process.dump.app_DumpSettings.fileName, nullptr);
}

// ---- The symbol map ---------------------------------------------------------------------

TEST_F(Crash, MapFileLoadReadsTheSymbolLines) {
    Write("SAMPLE.MAP", kSampleMap);
    // The count of global blocks before loading; after the free it must be back to this, so the
    // load keeps nothing allocated.
    const uint32_t before = mem_GlobalStateGet()->count;
    _MAPFILE* map = app_MapFileLoad("SAMPLE.MAP");
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->filename, "SAMPLE.MAP");
    EXPECT_STREQ(map->module_name, "sample");
    ASSERT_EQ(map->count, 4);
    // Newest first: the file's last symbol heads the list.
    std::vector<std::string> names;
    // Each entry points back to the map that owns it.
    for (_MAPFILE_ENTRY* e = map->head; e; e = e->next) {
        EXPECT_EQ(e->owner, map);
        names.push_back(std::string(e->function_name) + "/" + e->object_name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Gamma/gamma.o", "BetaAlias/beta.o", "Beta/beta.o", "Alpha/alpha.o"}));
    EXPECT_STREQ(map->tail->function_name, "Alpha");

    struct Case {
        uint64_t address;
        const char* name;  // null: none
    } cases[] = {
        {0x0FFF, nullptr}, {0x1000, "Alpha"},     {0x1FFF, "Alpha"},
        {0x2000, "BetaAlias"}, {0x4FFF, "BetaAlias"}, {0x5000, "Gamma"}, {~0ull, "Gamma"},
    };
    for (const Case& c : cases) {
        _MAPFILE_ENTRY* e = app_MapFind(map, c.address);
        if (!c.name) {
            EXPECT_EQ(e, nullptr) << std::hex << c.address;
            continue;
        }
        ASSERT_NE(e, nullptr) << std::hex << c.address;
        EXPECT_STREQ(e->function_name, c.name) << std::hex << c.address;
        // The dump's sorted copy answers the same.
        ASSERT_EQ(app_SymbolsPrepareFrom("SAMPLE.MAP", 0), 0);
        const char* name = nullptr;
        uintptr_t start = 0;
        ASSERT_EQ(app_SymbolFind((uintptr_t)c.address, &start, &name, nullptr), 0);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(start, e->address);
    }
    app_MapFileFree(map);
    EXPECT_EQ(mem_GlobalStateGet()->count, before);
    // A null map finds nothing.
    EXPECT_EQ(app_MapFind(nullptr, 0x1000), nullptr);
}

TEST_F(Crash, MapFileEdgeCases) {
    EXPECT_EQ(app_MapFileLoad("MISSING.MAP"), nullptr);
    EXPECT_EQ(app_MapFileLoad(nullptr), nullptr);
    // A failed prepare still records the path it tried, leaves nothing loaded, and every lookup
    // returns -1.
    EXPECT_EQ(app_SymbolsPrepareFrom("MISSING.MAP", 0), -1);
    EXPECT_EQ(app_SymbolsLoaded(), 0);
    EXPECT_STREQ(app_SymbolsPath(), "MISSING.MAP");
    EXPECT_EQ(app_SymbolFind(0x1000, nullptr, nullptr, nullptr), -1);

    // No "Address" line: no symbols; a later one-word line renames the module.
    Write("PLAIN.MAP", " first\n 0001:00001000  Alpha  1000  alpha.o\n second\n");
    // Without an "Address" header the Alpha line is not a symbol. The later one-word line "
    // second" replaces the module name "first".
    _MAPFILE* map = app_MapFileLoad("PLAIN.MAP");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->count, 0);
    EXPECT_STREQ(map->module_name, "second");
    app_MapFileFree(map);

    // An empty file is a map without symbols.
    Write("EMPTY.MAP", "");
    // An empty file still gives a map, with count 0 and no module name.
    map = app_MapFileLoad("EMPTY.MAP");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->count, 0);
    EXPECT_EQ(map->module_name, nullptr);
    app_MapFileFree(map);
}

TEST_F(Crash, MapFilePathIsBesideTheProgram) {
    char path[1024], dirPath[1024];
    ASSERT_EQ(app_MapFilePath(path, sizeof path), 0);
    ASSERT_EQ(plat_ProgramDir(dirPath, sizeof dirPath), 0);
    // The program directory is joined with the file name directly, so plat_ProgramDir's result
    // must end with a separator.
    EXPECT_EQ(std::string(path), std::string(dirPath) + "TEST_SHELL.MAP");
    char tiny[8] = "x";
    // "/TEST_SHELL.MAP" alone needs more than 8 bytes; the call fails and leaves an empty string,
    // not a cut path.
    EXPECT_EQ(app_MapFilePath(tiny, sizeof tiny), -1);
    EXPECT_STREQ(tiny, "");
}

TEST_F(Crash, TheBuildWritesAMapOfThisProgram) {
    ASSERT_EQ(app_SymbolsPrepare(), 0) << app_SymbolsPath();
    const char* name = nullptr;
    uintptr_t start = 0;
    // Four bytes into app_MapFilePath must resolve to its start, so the built map matches this
    // very binary.
    const uintptr_t here = reinterpret_cast<uintptr_t>(&app_MapFilePath) + 4;
    ASSERT_EQ(app_SymbolFind(here, &start, &name, nullptr), 0);
    EXPECT_EQ(start, reinterpret_cast<uintptr_t>(&app_MapFilePath));
    // The name must start with "app_MapFilePath(", so the map's names carry parameter lists.
    EXPECT_EQ(std::string(name).rfind("app_MapFilePath(", 0), 0u) << name;
}

// ---- The packet dump ----------------------------------------------------------------------

struct Packet {
    std::vector<uint8_t> b;
    // Values are stored little-endian, low byte first.
    void U16(size_t at, uint16_t v) {
        b[at] = (uint8_t)v;
        b[at + 1] = (uint8_t)(v >> 8);
    }
    void U32(size_t at, uint32_t v) {
        U16(at, (uint16_t)v);
        U16(at + 2, (uint16_t)(v >> 16));
    }
    // Appends a zeroed record of `length` bytes, with the type at +0 and the length at +2, and
    // returns its offset for filling in the body.
    size_t Record(uint16_t type, uint16_t length) {
        size_t at = b.size();
        b.resize(at + length);
        U16(at, type);
        U16(at + 2, length);
        return at;
    }
};

// The type names come from the dump's own table, so the expected text does not fix them.
std::string TypeName(int32_t type) {
    char name[300] = "";
    net_MsgTypeName(type, name, sizeof name);
    return name;
}

TEST_F(Crash, PacketDumpListsRecordsAndEvents) {
    Packet p;
    p.Record(7, 16);  // MSG_PLAYERINFO
    // 6 + 12 + 12 + 52 + 32 = 114 bytes: a 4-byte header, the event count at +4 (4 here) and the
    // events from +6.
    const size_t ev = p.Record(6, 6 + 12 + 12 + 52 + 32);
    p.U16(ev + 4, 4);
    size_t e = ev + 6;
    p.U16(e, 0x0B);  // EVENT_SCORES
    p.U16(e + 2, 12);
    p.U32(e + 8, 3);
    e += 12;
    p.U16(e, 0x09);  // EVENT_TEXT
    p.U16(e + 2, 12);
    memcpy(&p.b[e + 10], "h", 2);
    e += 12;
    p.U16(e, 0x0C);  // EVENT_NAME
    p.U16(e + 2, 52);
    // The name event holds its player number at +8, name at +10, plane at +32, player type at +48
    // and squad at +50, printed as "squad=2, player type=1".
    p.U16(e + 8, 5);
    memcpy(&p.b[e + 10], "Ace", 4);
    memcpy(&p.b[e + 32], "KRX", 4);
    p.U16(e + 48, 1);
    p.U16(e + 50, 2);
    e += 52;
    // Type 0x23 has no name and is printed as its decimal number in angle brackets, "<35>".
    p.U16(e, 0x23);  // unnamed
    p.U16(e + 2, 32);
    p.Record(0xFFFF, 4);
    // An end record of length 0 prints "MSG_END!" and ends the dump, rather than the "SIZE IS
    // 0!!!" any other zero length gives.
    p.U16(p.b.size() - 2, 0);  // the server writes MSG_END with length 0

    // The recorded size and the buffer length are equal here; the next case makes them differ.
    ASSERT_EQ(dump_PacketWrite("packet.txt", p.b.data(), (int32_t)p.b.size(), (int32_t)p.b.size()), 0);
    const std::string d = Read("packet.txt");
    EXPECT_EQ(d.rfind("Packet dump of\nExecutable  : ", 0), 0u) << d;
    const std::string body =
        Fmt("\n\n\nServer.send_buffer_ptr = $%8.8lx\nServer.send_buffer_size = %ld bytes.\n",
            (unsigned long)(uintptr_t)p.b.data(), (long)p.b.size()) +
        Fmt("001:       16 bytes, \"%s\"\n", TypeName(7).c_str()) +
        Fmt("002:      114 bytes, \"%s\"\n", TypeName(6).c_str()) +
        "\tNumber of events = 4\n"
        "\t001:       12 bytes, \"EVENT_SCORES\"\n\t\tnum_scores = 3\n"
        "\t002:       12 bytes, \"EVENT_TEXT\"\n\t\ttext = \"h\"\n"
        "\t003:       52 bytes, \"EVENT_NAME\"\n"
        "\t\tplayer number = 5, name = \"Ace\", plane = \"KRX\", squad=2, player type=1\n"
        "\t004:       32 bytes, \"<35>\"\n"
        "MSG_END!\n\n\n";
    EXPECT_TRUE(d.size() >= body.size() && d.compare(d.size() - body.size(), body.size(), body) == 0) << d;
}

TEST_F(Crash, PacketDumpStopsAtBadLengths) {
    const std::string t1 = TypeName(1), t6 = TypeName(6);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t size;  // recorded size (may pass the buffer)
        std::string tail;
    } cases[] = {
        {"first record of length 0", {1, 0, 0, 0, 2, 0, 8, 0}, 8,
         Fmt("001:        0 bytes, \"%s\"\nSIZE IS 0!!!\n\n\n", t1.c_str())},
        {"event of length 0", {6, 0, 14, 0, 2, 0, 1, 0, 0, 0, 0xFF, 0xFF, 4, 0}, 14,
         Fmt("001:       14 bytes, \"%s\"\n", t6.c_str()) +
             "\tNumber of events = 2\n\t001:        0 bytes, \"EVENT_DEBRIS\"\nSIZE IS 0!!!\n\n\n"},
        {"record header cut by the end", {1, 0, 6, 0, 0, 0, 2, 0}, 8,
         Fmt("001:        6 bytes, \"%s\"\n\n\n", t1.c_str())},
        {"events past their record", {6, 0, 10, 0, 9, 0, 0x0B, 0, 12, 0}, 10,
         Fmt("001:       10 bytes, \"%s\"\n\tNumber of events = 9\n\t001:       12 bytes, \"EVENT_SCORES\"\n\n\n",
             t6.c_str())},
        {"size larger than the buffer", {1, 0, 4, 0, 1, 0, 4, 0}, 0x7FFF0000,
         Fmt("002:        4 bytes, \"%s\"\n\n\n", t1.c_str())},
    };
    for (const Case& c : cases) {
        // An exact-size copy, so that reading past it would be caught.
        std::vector<uint8_t> exact(c.bytes);
        // Second case: an event of length 0 stops the dump. Third case: the next record's 4-byte
        // header would start at 6 of 8 bytes and run past the end, so the listing ends after
        // record 001. Fourth case: 9 events are claimed, but the first (12 bytes) already runs
        // past its 10-byte record. Fifth case: the huge recorded size is bounded by the 8-byte
        // buffer, so two 4-byte records are listed.
        ASSERT_EQ(dump_PacketWrite("packet.txt", exact.data(), c.size, (int32_t)exact.size()), 0) << c.what;
        const std::string d = Read("packet.txt");
        EXPECT_TRUE(d.size() >= c.tail.size() && d.compare(d.size() - c.tail.size(), c.tail.size(), c.tail) == 0)
            << c.what << "\n"
            << d;
    }
    // A null buffer of size 0 still writes the header with $00000000 and 0 bytes; an uncreatable
    // file gives -1.
    ASSERT_EQ(dump_PacketWrite("packet.txt", nullptr, 0, 0), 0);
    EXPECT_TRUE(Has(Read("packet.txt"), "Server.send_buffer_ptr = $00000000\nServer.send_buffer_size = 0 bytes.\n\n\n"));
    EXPECT_EQ(dump_PacketWrite("no/such/dir/packet.txt", nullptr, 0, 0), -1);
}

// ---- Screenshot names --------------------------------------------------------------------------

TEST_F(Crash, SnapshotNameIsTheFirstFreeNumber) {
    char name[16] = "untouched";
    // A null buffer, or 12 bytes, which is one short of the 13 that "SNAP0000.RAW" plus its
    // terminator needs, returns 0 and leaves the buffer untouched.
    EXPECT_EQ(app_SnapshotNameGet(nullptr, 16), 0);
    EXPECT_EQ(app_SnapshotNameGet(name, 12), 0);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(app_SnapshotNameGet(name, sizeof name), 0);
    EXPECT_STREQ(name, "SNAP0000.RAW");
    // Lower-case "snap0001.raw" counts as taken and "SNAPabcd.RAW" does not, so 0002 is the first
    // free number.
    for (const char* f : {"SNAP0000.RAW", "snap0001.raw", "SNAP0003.RAW", "SNAPabcd.RAW"}) Write(f, "");
    EXPECT_EQ(app_SnapshotNameGet(name, sizeof name), 0);
    EXPECT_STREQ(name, "SNAP0002.RAW");
    // With all 10000 numbers taken, the name falls back to "SNAPXXXX.RAW".
    for (int i = 0; i < 10000; i++) Write(Fmt("SNAP%4.4d.RAW", i), "");
    EXPECT_EQ(app_SnapshotNameGet(name, sizeof name), 0);
    EXPECT_STREQ(name, "SNAPXXXX.RAW");
}

// ---- The message overlay ------------------------------------------------------------------------

TEST_F(Crash, OverlayListsTheTraceOldestFirst) {
    ASSERT_EQ(plat_Init(), 0);
    ASSERT_EQ(otw_OpenDisplay(640, 480, 1, 0, 0), 0);
    auto clear = [] {
        uint8_t* px = otw_LockSurface();
        ASSERT_NE(px, nullptr);
        // Byte 7 marks untouched pixels: whatever the overlay leaves alone reads as 7 afterwards.
        memset(px, 7, (size_t)otw_Process.otw_State.screen.bytesPerRow * 480);
        otw_UnlockSurface();
    };
    clear();
    // 30 traced packets, newest at the head; names of differing lengths.
    static _NETSTUFF_MESSAGE nodes[30];
    for (int i = 0; i < 30; i++) {
        nodes[i] = _NETSTUFF_MESSAGE{};
        // Node 0, the head, is the newest, with sequence 29; node 29, the tail, has sequence 0.
        nodes[i].sequence = (uint32_t)(29 - i);
        nodes[i].type = 6;
        nodes[i].length = (uint16_t)(10 + i);
        // Names are 1 to 7 characters of "MSG_XYZW", so each line's box width differs.
        snprintf(nodes[i].name, sizeof nodes[i].name, "%.*s", i % 7 + 1, "MSG_XYZW");
        nodes[i].next = i < 29 ? &nodes[i + 1] : nullptr;
        nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
    }
    net_Process.msgtrace.net_MessageTrace = NetMessageTrace{&nodes[0], &nodes[29], 30, 30};
    app_MessageQueueOverlay();

    const uint8_t* px = otw_LockSurface();
    ASSERT_NE(px, nullptr);
    const int32_t pitch = otw_Process.otw_State.screen.bytesPerRow;
    // Counts the zero (box) pixels along row y from x = 9 up to the first other colour, which is
    // the box width.
    auto boxWidth = [&](int32_t y) {
        int32_t x = 9;
        while (x < 640 && px[y * pitch + x] == 0) x++;
        return x - 9;
    };
    // Lines from the 26th node from the head (the oldest shown) to the head.
    for (int line = 0; line < 26; line++) {
        const _NETSTUFF_MESSAGE& n = nodes[25 - line];
        const std::string text = Fmt("%ld : msg_type = %ld, msg_size = %ld, \"%s\"", (long)n.sequence, (long)n.type,
                                     (long)n.length, n.name);
        const int32_t y = 10 + 10 * line;
        // Each box is 8 pixels per character plus 2, so its width follows the text length exactly.
        EXPECT_EQ(boxWidth(y), (int32_t)text.size() * 8 + 2) << "line " << line;
        // Column 8 keeps the clear colour, so each box starts at x = 9.
        EXPECT_EQ(px[y * pitch + 8], 7) << "line " << line;
        bool ink = false;
        for (int32_t r = y + 1; r < y + 9; r++)
            for (int32_t x = 10; x < 18; x++) ink |= px[r * pitch + x] == 255;
        EXPECT_TRUE(ink) << "line " << line;
    }
    // Row 270, where a 27th line would start, is untouched.
    EXPECT_EQ(px[270 * pitch + 9], 7);
    otw_UnlockSurface();

    // An empty trace draws nothing.
    clear();
    net_Process.msgtrace.net_MessageTrace = NetMessageTrace{};
    app_MessageQueueOverlay();
    px = otw_LockSurface();
    EXPECT_EQ(px[10 * pitch + 9], 7);
    otw_UnlockSurface();
    otw_CloseDisplay();
}

// ---- The platform's guard and reader ---------------------------------------------------------------

TEST(CrashPlatform, GuardAndMemoryRead) {
    // Static, so the capture-less lambdas can reach it; volatile, so the store of 2 made before
    // the fault is kept.
    static volatile int ran;
    ran = 0;
    EXPECT_EQ(plat_CrashGuardCall([](void*) { ran = 1; }, nullptr), 0);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(plat_CrashGuardCall(
                  [](void* p) {
                      ran = 2;
                      *static_cast<volatile int*>(p) = 1;
                      ran = 3;
                  },
                  reinterpret_cast<void*>(uintptr_t{16})),
              -1);
    EXPECT_EQ(ran, 2);
    // The program goes on normally after a caught fault.
    EXPECT_EQ(plat_CrashGuardCall([](void*) { ran = 4; }, nullptr), 0);
    EXPECT_EQ(ran, 4);

    const char text[] = "readable";
    char out[sizeof text] = {};
    EXPECT_EQ(plat_MemoryRead((uintptr_t)text, out, sizeof text), 0);
    EXPECT_STREQ(out, "readable");
    // Address 16 is unreadable, and 4 bytes from (uintptr_t)-2 would wrap past the top of the
    // address space; both return -1.
    EXPECT_EQ(plat_MemoryRead(16, out, 4), -1);
    EXPECT_EQ(plat_MemoryRead((uintptr_t)-2, out, 4), -1);
    // A failed read leaves nothing behind for the next one.
    EXPECT_EQ(plat_MemoryRead((uintptr_t)text, out, sizeof text), 0);
    EXPECT_STREQ(out, "readable");
}

}  // namespace

// The monochrome debug screen on a memory buffer in place of the monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug/dbgmono.h"
#include "debug/debug_state.h"
#include "fixtures/heaps.h"

namespace {

// Each test gets fresh heaps and a screen buffer of DBG_MONO_BYTES cells attached as the monitor,
// which is closed again after the test so no later test writes into a freed vector.
class MonoTest : public ::testing::Test {
protected:
    // Filling with 0xAA means a cell that a call never touches can be told apart from a cleared
    // blank or a zero attribute.
    std::vector<uint8_t> screen = std::vector<uint8_t>(DBG_MONO_BYTES, 0xAA);

    void SetUp() override {
        ASSERT_EQ(test_HeapsFresh(1u << 16, 0, 0), 0);
        dbg_MonoAttach(screen.data());
    }
    void TearDown() override { dbg_MonoClose(); }
    // Each cell is two bytes, character then attribute, so column c of row r starts at (r *
    // DBG_MONO_COLUMNS + c) * 2; for example, row 3 column 75 is byte (3 * 80 + 75) * 2 = 630.
    std::string Row(int32_t row, int32_t from = 0, int32_t to = DBG_MONO_COLUMNS) const {
        std::string s;
        for (int32_t c = from; c < to; c++) s += (char)screen[(row * DBG_MONO_COLUMNS + c) * 2];
        return s;
    }
    uint8_t Attribute(int32_t column, int32_t row) const { return screen[(row * DBG_MONO_COLUMNS + column) * 2 + 1]; }
};

TEST_F(MonoTest, PrintStopsAtColumn80WithoutWrapping) {
    dbg_MonoClear();
    // Only columns 75 to 79 remain, so "ABCDE" lands there and "FGHIJ" is dropped rather than
    // carried onto row 4.
    dbg_MonoPrint("ABCDEFGHIJ", 75, 3, 7);
    EXPECT_EQ(Row(3, 75), "ABCDE");
    EXPECT_EQ(Attribute(75, 3), 7);
    // Clearing leaves blanks with attribute 0, so an untouched row 4 shows that nothing wrapped.
    EXPECT_EQ(Row(4), std::string(80, ' '));
    EXPECT_EQ(Attribute(0, 4), 0);
    // Cells outside the screen are never written.
    std::vector<uint8_t> before = screen;
    // Column 80, row 25 and column -1 each lie just outside the 80-column screen and must leave
    // every byte as it was.
    dbg_MonoPrint("X", 80, 0, 7);
    dbg_MonoPrint("X", 0, 25, 7);
    dbg_MonoPrint("X", -1, 0, 7);
    EXPECT_EQ(screen, before);
}

// The tab always moves at least one column: 3 goes to 4 (1 blank), 4 goes to 8 (4 blanks), 0 goes
// to 4, and 77 goes to 80, where the following 'x' has no room.
TEST_F(MonoTest, TabsFillToTheNextMultipleOfFour) {
    struct Case {
        int32_t column, blanks;
    } cases[] = {{3, 1}, {4, 4}, {0, 4}, {77, 3}};
    for (const Case& c : cases) {
        // Dots mark the cells that the print leaves alone, so blanks written by the tab show up as
        // spaces.
        std::fill(screen.begin(), screen.end(), '.');
        dbg_MonoPrint("\tx", c.column, 0, 1);
        EXPECT_EQ(Row(0, c.column, c.column + c.blanks), std::string((size_t)c.blanks, ' ')) << c.column;
        const int32_t x = c.column + c.blanks;
        // When the tab ends at column 80, the 'x' is dropped, so it is only looked for on the
        // screen.
        if (x < DBG_MONO_COLUMNS) {
            EXPECT_EQ(Row(0, x, x + 1), "x") << c.column;
        }
        if (c.column > 0) {
            EXPECT_EQ(Row(0, c.column - 1, c.column), ".") << c.column;
        }
        // Row 1 column 0 still holding its dot shows that a tab reaching column 80 did not move to
        // the next row.
        EXPECT_EQ(Row(1, 0, 1), ".") << "never the next row";
    }
}

// The first clear runs in direct mode so the screen is blank; after switching to buffered mode,
// clear and print go only to the buffer until the flush copies it out.
TEST_F(MonoTest, BufferedModeReachesTheScreenOnlyOnFlush) {
    dbg_MonoClear();
    dbg_MonoSetMode(DBG_MONO_BUFFERED);
    dbg_MonoClear();
    dbg_MonoPrint("HELLO", 0, 0, 2);
    EXPECT_EQ(Row(0, 0, 5), "     ");
    dbg_MonoFlush();
    EXPECT_EQ(Row(0, 0, 5), "HELLO");
    // Switching back to direct mode makes a print show at once, with no flush.
    dbg_MonoSetMode(DBG_MONO_DIRECT);
    dbg_MonoPrint("BYE", 0, 1, 2);
    EXPECT_EQ(Row(1, 0, 3), "BYE");
}

// With no buffer attached after close and open, no call touches the screen, a null string is
// accepted, and the window settings are still stored in the process state.
TEST_F(MonoTest, WithoutAMonitorEveryOperationIsHarmless) {
    dbg_MonoClose();
    dbg_MonoOpen();
    std::vector<uint8_t> before = screen;
    dbg_MonoSetMode(DBG_MONO_BUFFERED);
    dbg_MonoClear();
    dbg_MonoPrint("TEXT", 0, 0, 7);
    dbg_MonoPrint(nullptr, 0, 0, 7);
    dbg_MonoFlush();
    dbg_MonoSetWindow(7, 1, 2, 3);
    dbg_MonoClose();
    EXPECT_EQ(screen, before);
    EXPECT_EQ(debug_Process.dbgmono.dbg_MonoWindow.attribute, 7);
    EXPECT_EQ(debug_Process.dbgmono.dbg_MonoWindow.coordinates[2], 3);
}

}  // namespace

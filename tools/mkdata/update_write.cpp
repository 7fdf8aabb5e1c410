// The update wizard's part of the data set: a configuration that copies,
// runs, removes and encodes files, some of them SZDD-compressed, with the
// resource utility beside them.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "mkdata.h"
#include "platform/files.h"

namespace {

// Copies the text's characters into a byte vector, with no terminating NUL added.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Compresses the text with mkdata_SzddBuild and writes it under the given name, returning the
// writer's result (nonzero on failure).
int WriteSzdd(const std::string& dir, const std::string& name, const std::string& text) {
    return mkdata_WriteFile(dir, name, mkdata_SzddBuild(Bytes(text)));
}

}  // namespace

// Returns -1 at the first file that fails and 0 once every file, including the resource utility,
// is written.
int mkdata_WriteUpdate(const std::string& dir) {
    const std::string wiz = "[HEADER]\r\nCMD=KRXUPD.CFG ; what this update installs\r\n";
    // Every file this configuration names is written below: KRXUPD.SRC, KRXUPD.TXT and KRXNEWS.TXT
    // SZDD-compressed; KRXHELP.TXT, KRXNOTE.TXT and KRXOLD.TXT as plain text.
    const std::string cfg =
        "; What the update wizard installs.\r\n"
        "[HEADER]\r\n"
        "EXE=KRX.EXE\r\n"
        "DST=UPDATED.PFF\r\n"
        "[PRECHECK]\r\n"
        "SRC=KRXUPD.SRC\r\n"
        "RESEXE=krxres\r\n"
        "UPD=KRXUPD.TXT\r\n"
        "[COPY]\r\n"
        "COPY=KRXNEWS.TXT,946684800,1 ; 1 January 2000\r\n"
        "COPY=KRXHELP.TXT,978307200,2\r\n"
        "[EXECUTE]\r\n"
        "EXE=krxres UPDATED.PFF KRXNOTE.TXT /ENCODE\r\n"
        "[REMOVE]\r\n"
        "REMOVE=KRXOLD.TXT\r\n";
    // Its ADD entry names UPDMSG.TXT, which is written compressed below.
    const std::string src =
        "[ADD]\r\n"
        "FILE=UPDMSG.TXT,1000000000,0\r\n"
        "[DUMP]\r\n"
        "ENTRY=KRXUPD.SRC\r\n"
        "ENTRY=KRXUPD.TXT\r\n";
    // The || chain stops at the first failing write, and files already written stay in dir.
    if (mkdata_WriteText(dir, "KRX.WIZ", wiz) != 0 || mkdata_WriteText(dir, "KRXUPD.CFG", cfg) != 0 ||
        WriteSzdd(dir, "KRXUPD.SRC", src) != 0 ||
        WriteSzdd(dir, "KRXUPD.TXT", "Update 1 of the sample data set.\r\n") != 0 ||
        WriteSzdd(dir, "KRXNEWS.TXT",
                  "News of the update: news news news, the same words again and again, news news news.\r\n") != 0 ||
        mkdata_WriteText(dir, "KRXHELP.TXT", mkdata_HelpText) != 0 ||
        mkdata_WriteText(dir, "KRXNOTE.TXT", "A note the update's command puts into UPDATED.PFF.\r\n") != 0 ||
        mkdata_WriteText(dir, "KRXOLD.TXT", "An old file the update removes.\r\n") != 0 ||
        WriteSzdd(dir, "UPDMSG.TXT", "The updated member of UPDATED.PFF.\r\n") != 0)
        return -1;

    // The resource utility, from beside the builder.
    char progDir[1024];
    if (plat_ProgramDir(progDir, sizeof progDir) != 0) return -1;
    // The program directory is joined to the name with no separator added.
    std::string from = std::string(progDir) + "krxres";
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        fprintf(stderr, "mkdata: the resource utility %s is missing\n", from.c_str());
        return -1;
    }
    // Reads the whole utility into memory.
    std::vector<uint8_t> exe((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (mkdata_WriteFile(dir, "krxres", exe) != 0) return -1;
    std::string to = dir + "/krxres";
    // Runs only after the write succeeds, so the destination exists when the source's mode is
    // copied onto it.
    if (plat_FileModeCopy(from.c_str(), to.c_str()) != 0) return -1;
    return 0;
}

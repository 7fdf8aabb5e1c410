// A private copy of the sample data set for a benchmark that starts the
// program itself (the program writes its settings and pilots beside the
// data): made once a process, under /tmp, named for the benchmark.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string bench_DataCopy(const char* name) {
    static std::string dir = [name] {
        std::string d = std::string("/tmp/krx_bench_") + name + "_" + std::to_string(getpid());
        std::string cmd = "rm -rf '" + d + "' && cp -r '" KRX_DATA_DIR "' '" + d + "'";
        return system(cmd.c_str()) == 0 ? d : std::string();
    }();
    return dir;
}

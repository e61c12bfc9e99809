// Writes a benchmark workload's map as an 8-bit BMP, to measure the
// command-line tool on it from outside (time, peak memory):
//   quarvel_workload_map wide /tmp/wide.bmp

#include "support/BenchWorkloads.h"

#include "imaging/BmpWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace quarvel::bench;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s typical|large|max|near|wide OUT.bmp\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    for (const Workload* workload :
         {&TypicalWorkload(), &LargeWorkload(), &MaxWorkload(), &NearWorkload(), &WideWorkload()}) {
        if (workload->Name == name) {
            quarvel::WriteBmpFile(WorkloadMap(*workload), argv[2]);
            return 0;
        }
    }
    std::fprintf(stderr, "no workload named %s\n", name.c_str());
    return 2;
}

#pragma once

#include "imaging/TIndexedImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarvel::test {

struct CliResult {
    int ExitCode = -1;  // -1 when the tool did not exit normally
    std::string Out;
    std::string Err;
};

// Runs the built quarvel-cli with `args` and collects what it printed.
CliResult RunCli(const std::vector<std::string>& args);

// How RunCliWith changes the tool's surroundings.
struct CliSetting {
    std::string StdoutPath;      // where standard output goes (e.g. /dev/full); empty: collected
    uint64_t FileSizeLimit = 0;  // when not 0, writing a file past this many bytes fails (RLIMIT_FSIZE)
    unsigned TimeLimit = 0;      // when not 0, the tool is ended (ExitCode -1) after this many seconds
};

// RunCli in a changed setting; Out stays empty when StdoutPath is given.
CliResult RunCliWith(const std::vector<std::string>& args, const CliSetting& setting);

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    std::vector<std::string> Names() const;

private:
    std::string root_;
};

// The sample map of the source tree, wherever the tests are run from.
std::string SampleMapPath();

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A palette whose only pure white is entry 9 and whose entries are all different.
PaletteColors TestPalette();

// A picture of the given size with the test palette and pixel(x, y) = index(x, y).
TIndexedImage MakePicture(int32_t width, int32_t height, const std::function<uint8_t(int32_t, int32_t)>& index);

// Writes `picture` as an 8-bit BMP through the core's encoder.
void WriteBmpFixture(const TIndexedImage& picture, const std::string& path);

// A 24-bit BMP of `colors` distinct colours (at most 512) repeated over the picture.
std::vector<uint8_t> TrueColorBmp(int32_t width, int32_t height, int colors);

}  // namespace quarvel::clitest

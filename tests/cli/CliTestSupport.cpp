/*
 * Starts the tool under test, captures what it prints, and supplies the temporary folders, files
 * and pictures the tests work on. RunCli spawns it plainly; RunCliWith forks instead, so that
 * limits can be set in the child before the tool takes over. Both capture into a folder of their
 * own, read the results back and delete the folder on return.
 */
#include "cli/CliTestSupport.h"

#include "imaging/BmpWriter.h"
#include "support/BmpBuilder.h"
#include "support/DrawPicture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <csignal>
#include <unistd.h>

// POSIX leaves this declaration to the program. Both ways of starting the tool pass it on, so the
// child sees the test's environment.
extern char** environ;

namespace quarvel::test {
namespace {

// A file that cannot be opened reads as empty text; no error is raised.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Spawns `argv` with its output sent to two files and waits for it.
int SpawnAndWait(std::vector<std::string> argv, const std::string& outPath, const std::string& errPath) {
    // The pointers lead into the strings of argv, which is taken by value so that they are
    // writable and outlive the call. The list must end with a null pointer.
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With empty standard input, a tool that reads it gets the end at once and does not wait for a
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    // Death by a signal gives -1, a value no exit status can take since those run from 0 to 255.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Forks and executes `argv` with a file size limit and a time limit in place; between fork and
// exec only async-signal-safe calls. A write past the limit then fails with
// EFBIG instead of raising SIGXFSZ.
int ForkWithLimitAndWait(std::vector<std::string> argv, const std::string& outPath, const std::string& errPath,
                         uint64_t fileSizeLimit, unsigned timeLimit) {
    // Built before the fork because allocating memory is not allowed in the child.
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start " + argv[0]);
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit skips exit handlers and stream buffers inherited from the test process, which
        // would otherwise run or be written twice.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        // 0 means no limit. The limit also holds for captured output, as that goes to regular
        // files.
        if (fileSizeLimit != 0) {
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            struct sigaction ignore {};
            // An ignored signal stays ignored across exec, whereas a handler would be reset to the
            // default.
            ignore.sa_handler = SIG_IGN;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || sigaction(SIGXFSZ, &ignore, nullptr) != 0)
                _exit(126);
        }
        // The alarm survives exec: a tool that hangs is ended by SIGALRM.
        if (timeLimit != 0)
            alarm(timeLimit);
        // Returns only on failure, so 127 means the tool was not started, and 126 that preparing
        // the child failed.
        execve(pointers[0], pointers.data(), environ);
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

CliResult RunCliWith(const std::vector<std::string>& args, const CliSetting& setting) {
    // Kept apart from the test's own folder, so the captured files do not show up in its Names().
    TempDir capture;
    std::vector<std::string> argv{QUARVEL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string outPath = setting.StdoutPath.empty() ? capture.Path("out") : setting.StdoutPath;
    CliResult result;
    result.ExitCode = ForkWithLimitAndWait(argv, outPath, capture.Path("err"), setting.FileSizeLimit,
                                           setting.TimeLimit);
    // Out stays empty when the caller chose the destination. Reading it back could go on forever:
    // /dev/full delivers endless zero bytes.
    if (setting.StdoutPath.empty())
        result.Out = ReadText(outPath);
    result.Err = ReadText(capture.Path("err"));
    return result;
}

CliResult RunCli(const std::vector<std::string>& args) {
    TempDir capture;
    std::vector<std::string> argv{QUARVEL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    CliResult result;
    result.ExitCode = SpawnAndWait(argv, capture.Path("out"), capture.Path("err"));
    result.Out = ReadText(capture.Path("out"));
    result.Err = ReadText(capture.Path("err"));
    return result;
}

TempDir::TempDir() {
    // mkdtemp replaces the six X in place, so pattern then holds the real name, unique even when
    // tests run side by side.
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-cli-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    root_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code is used because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> TempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Also catches a failed open, which leaves the stream in a failed state.
    if (!out)
        throw std::runtime_error("cannot write fixture " + path);
}

PaletteColors TestPalette() {
    PaletteColors palette{};
    // Red equals the index, so no two entries share a colour: entry 100 is (100, 50, 155). White
    // at 9 stays unique too, as entry 255 is (255, 127, 0).
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = Rgb{uint8_t(i), uint8_t(i / 2), uint8_t(255 - i)};
    palette[9] = Rgb{255, 255, 255};
    return palette;
}

TIndexedImage MakePicture(int32_t width, int32_t height, const std::function<uint8_t(int32_t, int32_t)>& index) {
    TIndexedImage picture = DrawPicture(width, height, index);
    picture.WritePalette(TestPalette());
    return picture;
}

void WriteBmpFixture(const TIndexedImage& picture, const std::string& path) {
    WriteFileBytes(path, EncodeBmp(picture));
}

std::string SampleMapPath() { return QUARVEL_SOURCE_DIR "/examples/sample-map.bmp"; }

std::vector<uint8_t> TrueColorBmp(int32_t width, int32_t height, int colors) {
    std::vector<std::vector<uint32_t>> rows(size_t(height), std::vector<uint32_t>(size_t(width), 0));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Numbers the pixels row by row and wraps at colors, which must not be 0. The number
            // is split into three base-8 digits, each times 32: 75 gives 3, 1, 1 and so 0x602020.
            // Up to 512 colours stay distinct, provided the picture has that many pixels.
            const uint32_t n = uint32_t((y * width + x) % colors);
            rows[size_t(y)][size_t(x)] = (n % 8 * 32) << 16 | (n / 8 % 8 * 32) << 8 | n / 64 * 32;
        }
    return test::BmpBuilder().Size(width, height).BitCount(24).Pixels(test::PackRows(rows, 24)).Build();
}

}  // namespace quarvel::clitest

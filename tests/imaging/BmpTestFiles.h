/*
 * Gives file tests a private folder on disk and a way to read files back as raw bytes. A test puts
 * its input there, hands the path to the code under test, then compares bytes or the folder
 * listing.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quarvel::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends.
class BmpTempFolder {
public:
    BmpTempFolder() {
        // mkdtemp replaces the six X in place, so it needs this writable string rather than the
        // temporary path.
        std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-bmp-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make a temporary folder";
        path_ = pattern;
    }

    ~BmpTempFolder() {
        std::error_code ignored;
        // Owner rights come back first, since a folder without them could not be emptied; the
        // error_code overloads do not throw on a failed removal.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    BmpTempFolder(const BmpTempFolder&) = delete;
    BmpTempFolder& operator=(const BmpTempFolder&) = delete;

    std::string Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = File(name);
        // The name may hold folders: "map.bmp/inside.txt" makes a folder map.bmp.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // Names of everything directly inside the folder.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        // directory_iterator promises no order, so sorting makes listings comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened also reads as empty.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quarvel::test

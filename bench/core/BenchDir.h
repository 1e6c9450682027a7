#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A directory for the benchmarks' files under the system's temporary
// directory, made on first use and removed with its files at exit.
class BenchDir {
public:
    static std::string file(const std::string& name) { return (instance().path_ / name).string(); }

private:
    BenchDir() {
        std::string name =
            (std::filesystem::temp_directory_path() / "velmora-bench.XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        path_ = name;
    }
    ~BenchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    static BenchDir& instance() {
        static BenchDir dir;
        return dir;
    }

    std::filesystem::path path_;
};

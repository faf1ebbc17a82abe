// SPDX-License-Identifier: MIT
// Replays a fuzz target's corpus without libFuzzer: every file of the folders
// given on the command line, in name order, goes once through the target's
// LLVMFuzzerTestOneInput. A broken check aborts, which fails the test; a
// folder without any file fails too, so that a lost corpus does not pass.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace velorim::fuzz {
namespace {

namespace fs = std::filesystem;

void replay_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An allocation of exactly the file's size, so that a read past the
    // input is one past the allocation.
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.empty() ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
}

std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace
}  // namespace velorim::fuzz

int main(int argc, char** argv) {
    using namespace velorim::fuzz;
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> files = files_in(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "%s: no input to replay\n", argv[i]);
            return 1;
        }
        for (const fs::path& file : files) replay_file(file);
        std::printf("%s: %zu inputs replayed\n", argv[i], files.size());
    }
    return 0;
}

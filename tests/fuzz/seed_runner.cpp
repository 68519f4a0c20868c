// Runs one fuzz target over its seeds without libFuzzer: the empty input first (as
// libFuzzer does), then every file named, and every file in a folder named, in
// name order. Plain ./check runs each target's seeds this way on the sanitizer
// build; ./check fuzz builds the real fuzzers and mutates from the same seeds.
//   NAME_seeds FILE_OR_FOLDER...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> seeds;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& entry : fs::directory_iterator(argv[i], ec))
                if (entry.is_regular_file()) seeds.push_back(entry.path());
        } else if (fs::is_regular_file(argv[i], ec)) {
            seeds.emplace_back(argv[i]);
        } else {
            std::fprintf(stderr, "%s: no seed file or folder\n", argv[i]);
            return 2;
        }
    }
    std::sort(seeds.begin(), seeds.end());
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds given\n");
        return 2;
    }
    static const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (in.bad()) {
            std::fprintf(stderr, "%s cannot be read\n", seed.c_str());
            return 2;
        }
        std::printf("%s\n", seed.filename().c_str());
        std::fflush(stdout);  // the seed that faults is the last one named
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu seeds, no fault\n", seeds.size());
    return 0;
}

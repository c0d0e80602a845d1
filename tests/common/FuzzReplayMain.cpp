// The main of a fuzz target in the ordinary build: feeds every file of the folders (or the
// files) named on the command line to LLVMFuzzerTestOneInput, in name order, once each. A
// crash, a sanitizer report or CTest's time-out fails the test; so does a folder without inputs.
// Inputs ending in ".gz" are unpacked first (large regression inputs are stored compressed).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

/// Inputs are small; an unpacked one past this is a broken file, not a test.
constexpr size_t maxUnpackedSize = size_t(256) * 1024 * 1024;

bool readWhole(const std::filesystem::path &path, std::vector<uint8_t> &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool gunzip(const std::vector<uint8_t> &packed, std::vector<uint8_t> &out)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef *>(packed.data());
    stream.avail_in = uInt(packed.size());
    out.clear();
    int status = Z_OK;
    uint8_t chunk[65536];
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        if (out.size() > maxUnpackedSize) {
            status = Z_MEM_ERROR;
            break;
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

bool endsWith(const std::string &text, const char *suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder or file>...\n", argv[0]);
        return 2;
    }
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        std::vector<std::filesystem::path> files;
        std::error_code error;
        if (std::filesystem::is_directory(root, error)) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(root, error)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
            if (files.empty()) {
                std::fprintf(stderr, "no inputs in %s\n", root.c_str());
                return 1;
            }
        } else if (std::filesystem::is_regular_file(root, error)) {
            files.push_back(root);
        } else {
            std::fprintf(stderr, "no such folder or file: %s\n", root.c_str());
            return 1;
        }
        std::sort(files.begin(), files.end());
        for (const auto &file : files) {
            std::vector<uint8_t> data;
            if (!readWhole(file, data)) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            if (endsWith(file.string(), ".gz")) {
                std::vector<uint8_t> unpacked;
                if (!gunzip(data, unpacked)) {
                    std::fprintf(stderr, "cannot unpack %s\n", file.c_str());
                    return 1;
                }
                data.swap(unpacked);
            }
            // Named before it runs, so that a crash shows which input caused it.
            std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), data.size());
            LLVMFuzzerTestOneInput(data.data(), data.size());
            ++replayed;
        }
    }
    std::fprintf(stderr, "replayed %zu inputs\n", replayed);
    return 0;
}

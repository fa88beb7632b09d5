// Makes the tree that the copy and move figures work on, and lists its files.
//   bench_tree DIR LIST
// DIR receives 20,000 files of 1 to 16 KiB in 2,000 folders three levels deep
// (10 x 10 x 20 folders of 10 files each) and two files of 256 MiB at its top;
// LIST receives every file's path relative to DIR, one a line, in the order
// made. The content is pseudo-random, so that no tool can skip or share blocks
// of zeros, and the same on every run.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kTop = 10;
constexpr int kMiddle = 10;
constexpr int kLeaf = 20;
constexpr int kFilesPerFolder = 10;
constexpr size_t kKiB = 1024;
constexpr size_t kLargeSize = size_t{256} << 20;
constexpr size_t kChunk = size_t{1} << 20;

// xorshift64: fast, and enough to make content that does not compress.
class Noise {
public:
    void Fill(std::vector<unsigned char>& bytes, size_t count) {
        bytes.resize(count);
        size_t at = 0;
        for (; at + 8 <= count; at += 8) {
            uint64_t value = Next();
            std::memcpy(bytes.data() + at, &value, 8);
        }
        for (uint64_t value = Next(); at < count; ++at, value >>= 8)
            bytes[at] = static_cast<unsigned char>(value);
    }
    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    uint64_t state_ = 0x9e3779b97f4a7c15ULL;
};

bool MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::perror(path.c_str());
    return false;
}

bool WriteFile(const std::string& path, Noise& noise, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    std::vector<unsigned char> bytes;
    for (size_t left = size; left > 0;) {
        size_t count = left < kChunk ? left : kChunk;
        noise.Fill(bytes, count);
        if (std::fwrite(bytes.data(), 1, count, file) != count)
            break;
        left -= count;
    }
    bool written = !std::ferror(file);
    if (std::fclose(file) != 0 || !written) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

std::string Numbered(const char* prefix, int number, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%0*d", prefix, digits, number);
    return text;
}

bool MakeTree(const std::string& root, std::FILE* list) {
    Noise noise;
    if (!MakeFolder(root))
        return false;
    for (int top = 0; top < kTop; ++top) {
        std::string a = Numbered("a", top, 1);
        for (int middle = 0; middle < kMiddle; ++middle) {
            std::string b = a + "/" + Numbered("b", middle, 1);
            for (int leaf = 0; leaf < kLeaf; ++leaf) {
                std::string c = b + "/" + Numbered("c", leaf, 2);
                if (!MakeFolder(root + "/" + a) || !MakeFolder(root + "/" + b) ||
                    !MakeFolder(root + "/" + c))
                    return false;
                for (int file = 0; file < kFilesPerFolder; ++file) {
                    std::string name = c + "/" + Numbered("file", file, 2) + ".dat";
                    size_t size = (1 + noise.Next() % 16) * kKiB;
                    if (!WriteFile(root + "/" + name, noise, size))
                        return false;
                    std::fprintf(list, "%s\n", name.c_str());
                }
            }
        }
    }
    for (const char* name : {"large-1.bin", "large-2.bin"}) {
        if (!WriteFile(root + "/" + name, noise, kLargeSize))
            return false;
        std::fprintf(list, "%s\n", name);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_tree DIR LIST\n");
        return 2;
    }
    std::FILE* list = std::fopen(argv[2], "w");
    if (list == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    bool made = MakeTree(argv[1], list);
    if (std::fclose(list) != 0) {
        std::perror(argv[2]);
        made = false;
    }
    return made ? 0 : 1;
}

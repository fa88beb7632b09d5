// Feeds arbitrary bytes, as a path-list file, to the word reader: with the
// import's delimiters in code pages 936 and 1252, and once more with token
// delimiters so that words are sent back to be read again. Besides the
// sanitizers it checks what every caller relies on: words fit their counts,
// hold no delimiter, the end stays the end, and only the reader's own two
// errors are raised.
#include "IO/FileStream.h"
#include "IO/TextIStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using Base_ns::String_cl;

std::string gFolder;
std::string gFile;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}

bool IsReadersOwnError(const Base_ns::Error_cl& error) {
    return error.IsSysError() && error.GetClassName() == String_cl(u"TextIStream_cl") &&
           (error.GetMessage() == String_cl(u"太长的单词。") ||
            error.GetMessage() == String_cl(u"多字符转化成宽字符失败，无法找到配对字节。"));
}

void CheckWord(const String_cl& word, int count, const String_cl& blanks, const String_cl& tokens) {
    if (count < 0 || count > IO_ns::TextIStream_cl::kMaxWordLength)
        Broken("count out of range");
    if (word.GetLength() > count)
        Broken("word longer than its count");
    if (count == 0 && !word.IsEmpty())
        Broken("text at the end");
    for (char16_t unit : word.View()) {
        if (unit == 0)
            Broken("NUL inside a word");
        if (blanks.Find(unit) >= 0)
            Broken("blank inside a word");
        if (tokens.Find(unit) >= 0 && word.GetLength() != 1)
            Broken("token inside a longer word");
    }
}

void ReadAll(const char* locale, const String_cl& blanks, const String_cl& tokens, size_t size) {
    setenv("LC_ALL", locale, 1);
    IO_ns::FileStream_tl<IO_ns::TextIStream_cl> stream;
    stream.GetContainer().OpenRead(String_cl(std::u16string(gFile.begin(), gFile.end())));
    stream.SetBlankDelimiters(blanks);
    stream.SetTokenDelimiters(tokens);
    // Every word or error consumes at least one byte, so the reading ends.
    for (size_t call = 0; call <= size + 2; ++call) {
        String_cl word(u"x");
        int count = 0;
        try {
            count = stream.ReadWord(word);
        } catch (const Base_ns::Error_cl& error) {
            if (!IsReadersOwnError(error))
                Broken("unexpected error");
            if (!word.IsEmpty())
                Broken("word left after an error");
            continue;
        }
        CheckWord(word, count, blanks, tokens);
        if (count == 0) {
            if (stream.ReadWord(word) != 0 || !word.IsEmpty())
                Broken("the end did not hold");
            stream.GetContainer().Close();
            return;
        }
    }
    Broken("reading did not end");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary ? temporary : "/tmp") + "/plovane-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        Broken("no temporary folder");
    gFolder = pattern;
    gFile = gFolder + "/PathInfo.txt";
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(gFile.c_str(), "wb");
    if (file == nullptr)
        Broken("cannot write the input file");
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        Broken("cannot write the input file");
    std::fclose(file);

    const String_cl importBlanks(u"\t\r\n");
    ReadAll("zh_CN.UTF-8", importBlanks, String_cl(), size);
    ReadAll("en_US.UTF-8", importBlanks, String_cl(), size);
    ReadAll("zh_CN.UTF-8", String_cl(u" \r\n"), String_cl(u"\\/,"), size);
    return 0;
}

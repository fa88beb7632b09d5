// Reads a path list word by word, as the path-list import does, or makes one.
//   bench_read FILE                      reads FILE to the end; prints words and units
//   bench_read --make utf16|ansi FILE N  writes N lines of about 80 characters
// The ANSI form is written and read in the code page of the user's locale.
#include "IO/ATextOStream.h"
#include "IO/FileStream.h"
#include "IO/TextIStream.h"
#include "IO/WTextOStream.h"
#include "platform/text/CodePage.h"
#include "platform/text/Text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Base_ns::String_cl;

String_cl Name(const char* path) {
    return String_cl(Platform_ns::Utf8ToUtf16(path));
}

String_cl Number(int value, int digits) {
    std::string text = std::to_string(value);
    text.insert(0, static_cast<size_t>(std::max(0, digits - static_cast<int>(text.size()))), '0');
    return String_cl(Platform_ns::Utf8ToUtf16(text));
}

// A path of the kind users gather: Chinese folder names, numbered folders and
// files, mixed with Latin names; about 80 UTF-16 units.
String_cl PathLine(int line) {
    String_cl path(u"D:\\工作资料\\2023年度归档\\项目");
    path += Number(line / 1000, 4);
    path += u"\\设计文档\\子目录";
    path += Number(line % 97, 2);
    path += u"\\report_";
    path += Number(line, 6);
    path += u"_说明文件_final_version_审阅稿.docx\r\n";
    return path;
}

template <typename Stream>
int Write(IO_ns::FileStream_tl<Stream>& stream, const char* file, int lines) {
    stream.GetContainer().OpenWrite(Name(file));
    for (int line = 0; line < lines; ++line)
        stream.Write(PathLine(line));
    return stream.GetContainer().Close() ? 0 : 1;
}

int MakeUtf16(const char* file, int lines) {
    IO_ns::FileStream_tl<IO_ns::WTextOStream_cl> stream;
    return Write(stream, file, lines);
}

// In the code page of the locale the bench runs under.
int MakeAnsi(const char* file, int lines) {
    IO_ns::FileStream_tl<IO_ns::ATextOStream_cl> stream(Platform_ns::CodePage::Active());
    return Write(stream, file, lines);
}

int Read(const char* file) {
    IO_ns::FileStream_tl<IO_ns::TextIStream_cl> stream;
    stream.GetContainer().OpenRead(Name(file));
    stream.SetBlankDelimiters(String_cl(u"\t\r\n"));
    long words = 0;
    long units = 0;
    for (String_cl word; stream.ReadWord(word) > 0 || !word.IsEmpty();) {
        ++words;
        units += word.GetLength();
    }
    stream.GetContainer().Close();
    std::printf("%ld words, %ld units\n", words, units);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 2)
            return Read(argv[1]);
        if (argc == 5 && std::string(argv[1]) == "--make") {
            int lines = std::atoi(argv[4]);
            if (std::string(argv[2]) == "utf16")
                return MakeUtf16(argv[3], lines);
            if (std::string(argv[2]) == "ansi")
                return MakeAnsi(argv[3], lines);
        }
    } catch (const Base_ns::Error_cl& error) {
        std::fprintf(stderr, "%s\n",
                     Platform_ns::Utf16ToUtf8(error.GetDescription().View()).c_str());
        return 1;
    }
    std::fprintf(stderr, "usage: bench_read FILE | bench_read --make utf16|ansi FILE LINES\n");
    return 2;
}

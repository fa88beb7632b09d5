// Archives written by "保存为压缩包…", read back by readers this program did
// not write: unzip, bsdtar and Python's zipfile and tarfile.
#include "app/archive/ArchiveWriter.h"
#include "support/TempFolder.h"

#include "platform/desktop/TerminationRequest.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using App_ns::ArchiveWriter;
using Base_ns::String_cl;
using TestSupport::TempFolder;
using Type = ArchiveWriter::Type;

struct Member {
    char kind = 'f'; // 'f' file, 'd' folder, 'l' link
    unsigned mode = 0;
    long long mtime = 0;
    std::string bytes; // a file's content or a link's target
    bool operator==(const Member&) const = default;
};
using Members = std::map<std::string, Member>;

std::ostream& operator<<(std::ostream& out, const Member& member) {
    return out << member.kind << ' ' << std::oct << member.mode << std::dec << ' ' << member.mtime
               << " [" << member.bytes << ']';
}

struct Output {
    int status = -1;
    std::string text;
};

Output RunCommand(const std::string& command) {
    Output output;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 4096> chunk{};
    size_t got = 0;
    while ((got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        output.text.append(chunk.data(), got);
    int status = pclose(pipe);
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

std::vector<std::string> Fields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    if (separator == ' ') {
        while (in >> field)
            fields.push_back(field);
    } else {
        while (std::getline(in, field, separator))
            fields.push_back(field);
    }
    return fields;
}

std::string Unhex(const std::string& hex) {
    std::string bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
}

// Python's reading of the archive: one member a line, its name as the hex of
// its bytes, and whether a zip member's name is marked UTF-8.
constexpr const char* kReader = R"(
import io, stat, subprocess, sys, tarfile, time, zipfile
path = sys.argv[1]
def out(name, kind, mode, mtime, data, utf8):
    raw = name.rstrip("/").encode("utf-8", "surrogateescape")
    print("%s\t%s\t%o\t%d\t%s\t%d" % (raw.hex(), kind, mode & 0o7777, mtime, data.hex(), utf8))
def kind_of(mode):
    return "d" if stat.S_ISDIR(mode) else "l" if stat.S_ISLNK(mode) else "f"
if path.endswith(".zip"):
    with zipfile.ZipFile(path) as z:
        assert z.testzip() is None
        for i in z.infolist():
            mode = i.external_attr >> 16
            kind = kind_of(mode)
            data = b"" if kind == "d" else z.read(i)
            mtime = int(time.mktime(i.date_time + (0, 0, -1)))
            ascii = all(ord(c) < 128 for c in i.filename)
            out(i.filename, kind, mode, mtime, data, 1 if ascii or i.flag_bits & 0x800 else 0)
else:
    if path.endswith(".zst"):
        raw = subprocess.run(["zstd", "-dcq", path], check=True, stdout=subprocess.PIPE).stdout
        t = tarfile.open(fileobj=io.BytesIO(raw), mode="r:")
    else:
        t = tarfile.open(path)
    for m in t.getmembers():
        kind = "d" if m.isdir() else "l" if m.issym() else "f"
        data = m.linkname.encode("utf-8", "surrogateescape") if kind == "l" else b"" if kind == "d" else t.extractfile(m).read()
        out(m.name, kind, m.mode, int(m.mtime), data, 1)
)";

Members ReadWithPython(const std::string& archive, const std::string& script) {
    Output output =
        RunCommand("LC_ALL=C.UTF-8 /usr/bin/python3 '" + script + "' '" + archive + "'");
    EXPECT_EQ(output.status, 0) << output.text;
    Members members;
    std::istringstream lines(output.text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = Fields(line, '\t');
        if (fields.size() < 5) {
            ADD_FAILURE() << line;
            continue;
        }
        if (fields.size() > 5) {
            EXPECT_EQ(fields[5], "1") << Unhex(fields[0]) << " has no UTF-8 mark";
        }
        Member member{fields[1][0], static_cast<unsigned>(std::stoul(fields[2], nullptr, 8)),
                      std::stoll(fields[3]), Unhex(fields[4])};
        std::string name = Unhex(fields[0]);
        EXPECT_TRUE(members.emplace(name, member).second) << "twice: " << name;
    }
    return members;
}

// The type letter and permission bits of "drwxr-xr-x".
std::pair<char, unsigned> ParseModeText(const std::string& text) {
    unsigned mode = 0;
    for (size_t at = 1; at < 10 && at < text.size(); ++at)
        mode = (mode << 1) | (text[at] != '-' ? 1U : 0U);
    char kind = text[0] == 'd' ? 'd' : text[0] == 'l' ? 'l' : 'f';
    return {kind, mode};
}

std::string Trimmed(std::string name) {
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

// bsdtar's listing: name -> (type, permission bits), a link's target.
std::map<std::string, std::pair<char, unsigned>>
ReadWithBsdtar(const std::string& archive, std::map<std::string, std::string>& targets) {
    Output output = RunCommand("LC_ALL=C.UTF-8 bsdtar -tvf '" + archive + "'");
    EXPECT_EQ(output.status, 0) << output.text;
    std::map<std::string, std::pair<char, unsigned>> listed;
    std::istringstream lines(output.text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = Fields(line, ' ');
        if (fields.size() < 9) {
            ADD_FAILURE() << line;
            continue;
        }
        std::string name = Trimmed(fields[8]);
        listed[name] = ParseModeText(fields[0]);
        if (fields.size() >= 11 && fields[9] == "->")
            targets[name] = fields[10];
    }
    return listed;
}

// unzip's own listing: name -> (type, permission bits).
std::map<std::string, std::pair<char, unsigned>> ReadWithUnzip(const std::string& archive) {
    Output test = RunCommand("LC_ALL=C.UTF-8 unzip -tq '" + archive + "'");
    EXPECT_EQ(test.status, 0) << test.text;
    EXPECT_NE(test.text.find("No errors detected"), std::string::npos) << test.text;
    Output output = RunCommand("LC_ALL=C.UTF-8 unzip -Z '" + archive + "'");
    EXPECT_EQ(output.status, 0) << output.text;
    std::map<std::string, std::pair<char, unsigned>> listed;
    std::istringstream lines(output.text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = Fields(line, ' ');
        // Member lines: mode, version, system, size, ..., date, time, name.
        if (fields.size() < 9 || fields[2] != "unx")
            continue;
        listed[Trimmed(fields.back())] = ParseModeText(fields[0]);
    }
    return listed;
}

void SetTime(const std::string& path, long long seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::string Noise(size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state >> 56);
    }
    return bytes;
}

class ArchiveWriterTest : public testing::TestWithParam<Type> {
protected:
    void SetUp() override {
        data = work / "data";
        // Even seconds: a zip's own time field counts in twos.
        Add("中文目录/说明.txt", "你好，压缩包\n", 0644, 1700000000);
        Add("中文目录/脚本/运行.sh", "#!/bin/sh\necho 1\n", 0755, 1700000100);
        Add("中文目录/空文件.txt", "", 0600, 1700000200);
        fs::create_directories(data + "/中文目录/空目录");
        fs::create_symlink("说明.txt", data + "/中文目录/链接");
        SetTime(data + "/中文目录/链接", 1700000300);
        Add("单独.bin", std::string("\0\1\2\377", 4), 0640, 1700000400);
        Add("外面.txt", "outside", 0644, 1700000500);
        // Random bytes: a zip stores them rather than deflate them.
        Add("中文目录/随机.bin", Noise(size_t{100} * 1024), 0644, 1700000900);
        Folder("中文目录/空目录", 0700, 1700000600);
        Folder("中文目录/脚本", 0755, 1700000700);
        Folder("中文目录", 0750, 1700000800);
        expected["中文目录/链接"] = {'l', 0777, 1700000300, "说明.txt"};
    }

    void Add(const std::string& relative, const std::string& bytes, unsigned mode,
             long long seconds) {
        std::string path = data + "/" + relative;
        TempFolder::WriteAt(path, bytes);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        SetTime(path, seconds);
        expected[relative] = {'f', mode, seconds, bytes};
    }

    void Folder(const std::string& relative, unsigned mode, long long seconds) {
        std::string path = data + "/" + relative;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        SetTime(path, seconds);
        expected[relative] = {'d', mode, seconds, ""};
    }

    std::vector<ArchiveWriter::Entry> Entries() const {
        using Origin = App_ns::FileTransfer::Origin;
        auto entry = [](const std::string& display, const std::string& path, Origin origin) {
            return ArchiveWriter::Entry{String_cl(Platform_ns::Utf8ToUtf16(display)),
                                        String_cl(Platform_ns::Utf8ToUtf16(path)), origin};
        };
        return {
            entry("中文目录", data + "/中文目录", Origin::Drop),
            // Loaded the Windows way, relative to the base folder.
            entry("\\单独.bin", "\\单独.bin", Origin::PathList),
            entry("中文目录/../外面.txt", data + "/外面.txt", Origin::Drop),
        };
    }

    std::string Write(Type type, const std::string& name) {
        std::string archive = work / name;
        ArchiveWriter writer(type, String_cl(Platform_ns::Utf8ToUtf16(data)));
        EXPECT_TRUE(writer.Write(archive, Entries()))
            << Platform_ns::Utf16ToUtf8(writer.ErrorText().Std());
        passedOver = writer.PassedOver();
        return archive;
    }

    // A dropped file or folder: shown as its path below data.
    ArchiveWriter::Entry Dropped(const std::string& relative) const {
        return {String_cl(Platform_ns::Utf8ToUtf16(relative)),
                String_cl(Platform_ns::Utf8ToUtf16(data + "/" + relative)),
                App_ns::FileTransfer::Origin::Drop};
    }

    // What Python reads from the archive; bsdtar must list it without error.
    Members ReadBack(const std::string& archive) {
        std::string script = tools / "reader.py";
        TempFolder::WriteAt(script, kReader);
        Output listed = RunCommand("LC_ALL=C.UTF-8 bsdtar -tf '" + archive + "'");
        EXPECT_EQ(listed.status, 0) << listed.text;
        return ReadWithPython(archive, script);
    }

    // The passed-over entries as "name: reason" lines, in UTF-8.
    std::vector<std::string> PassedOverLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : passedOver.Entries())
            lines.push_back(Platform_ns::Utf16ToUtf8(entry.text.Std()) + ": " +
                            Platform_ns::Utf16ToUtf8(entry.reason.Std()));
        return lines;
    }

    TempFolder work;
    TempFolder tools;
    std::string data;
    Members expected;
    App_ns::PassedOverList passedOver;
};

std::string NameFor(Type type) {
    switch (type) {
    case Type::Zip:
        return "归档.zip";
    case Type::TarGz:
        return "归档.tar.gz";
    case Type::TarXz:
        return "归档.tar.xz";
    case Type::TarZst:
        break;
    }
    return "归档.tar.zst";
}

TEST_P(ArchiveWriterTest, ReadersWeDidNotWriteFindTheSourcesNamesBytesModesAndTimes) {
    expected.erase("外面.txt"); // its entry has a ".." part
    std::string archive = Write(GetParam(), NameFor(GetParam()));
    ASSERT_FALSE(HasFailure());
    std::string script = work / "reader.py";
    TempFolder::WriteAt(script, kReader);

    Members read = ReadWithPython(archive, script);
    if (GetParam() == Type::Zip) {
        // A zip's link keeps its mode in the Unix field; its time is the
        // folder entry's DOS time like every other.
        read["中文目录/链接"].mode &= 0777;
    }
    EXPECT_EQ(read, expected);

    std::map<std::string, std::string> targets;
    auto listed = ReadWithBsdtar(archive, targets);
    EXPECT_EQ(listed.size(), expected.size());
    for (const auto& [name, member] : expected) {
        ASSERT_TRUE(listed.count(name)) << name;
        EXPECT_EQ(listed[name].first, member.kind) << name;
        EXPECT_EQ(listed[name].second, member.mode) << name;
    }
    EXPECT_EQ(targets["中文目录/链接"], "说明.txt");

    if (GetParam() == Type::Zip) {
        auto zipListed = ReadWithUnzip(archive);
        EXPECT_EQ(zipListed, listed);
    }
    if (GetParam() == Type::Zip) {
        // The random file is stored, the text deflated.
        Output methods = RunCommand("LC_ALL=C.UTF-8 unzip -Z '" + archive + "'");
        auto methodOf = [&methods](const std::string& name) {
            size_t at = methods.text.find(" " + name + "\n");
            size_t line = methods.text.rfind('\n', at);
            return at == std::string::npos ? std::string() : methods.text.substr(line, at - line);
        };
        EXPECT_NE(methodOf("中文目录/随机.bin").find(" stor "), std::string::npos) << methods.text;
        EXPECT_NE(methodOf("中文目录/说明.txt").find(" defN "), std::string::npos) << methods.text;
    }
    ASSERT_EQ(passedOver.Entries().size(), 1U);
    EXPECT_EQ(passedOver.Entries()[0].text.Std(), u"中文目录/../外面.txt");
}

// Linux names are bytes. A .tar.* keeps a name that is not UTF-8 byte for
// byte; a .zip holds only UTF-8 names, and a backslash in one unpacks as a
// separator elsewhere: both are passed over with their reason, the rest of the
// archive written.
TEST_P(ArchiveWriterTest, NamesAZipCannotHoldArePassedOverAndATarKeepsTheirBytes) {
    const std::string odd = "怪名";
    Members kept;
    auto file = [&](const std::string& relative, const std::string& bytes) {
        TempFolder::WriteAt(data + "/" + relative, bytes);
        SetTime(data + "/" + relative, 1700001000);
        kept[relative] = {'f', 0644, 1700001000, bytes};
    };
    file(odd + "/bad\xffname.txt", "not utf-8");
    file(odd + "/back\\slash.txt", "backslash");
    file(odd + "/d\xfd/inner.txt", "below a name that is not utf-8");
    file(odd + "/好.txt", "fine");
    file("top\xfe.txt", "a listed file not utf-8");
    // A link whose target is not UTF-8: a zip keeps a target as text too.
    fs::create_symlink("bad\xffname.txt", data + "/" + odd + "/链");
    SetTime(data + "/" + odd + "/链", 1700003000);
    for (const std::string& folder : {odd + "/d\xfd", odd}) {
        ASSERT_EQ(chmod((data + "/" + folder).c_str(), 0755), 0);
        SetTime(data + "/" + folder, 1700002000);
        kept[folder] = {'d', 0755, 1700002000, ""};
    }
    for (const auto& [name, member] : kept)
        ASSERT_EQ(chmod((data + "/" + name).c_str(), member.mode), 0) << name;
    // Added after the modes are set: chmod would follow the link.
    kept[odd + "/链"] = {'l', 0777, 1700003000, "bad\xffname.txt"};

    std::string archive = work / NameFor(GetParam());
    ArchiveWriter writer(GetParam(), String_cl(Platform_ns::Utf8ToUtf16(data)));
    ASSERT_TRUE(writer.Write(archive, {Dropped(odd), Dropped("top\xfe.txt")}))
        << Platform_ns::Utf16ToUtf8(writer.ErrorText().Std());
    passedOver = writer.PassedOver();

    std::vector<std::string> expectedPassedOver;
    if (GetParam() == Type::Zip) {
        const std::string notUtf8 = ": 文件名不是有效的 UTF-8 文本";
        // The folder goes as one line: all below it has its name.
        expectedPassedOver = {
            odd + "/bad\xffname.txt" + notUtf8,
            odd + "/back\\slash.txt: 名称中含有反斜杠，解压 zip 时会被当作目录分隔符，落到别的路径",
            odd + "/d\xfd" + notUtf8,
            odd + "/链" + notUtf8,
            "top\xfe.txt" + notUtf8,
        };
        for (const char* name :
             {"/bad\xffname.txt", "/back\\slash.txt", "/d\xfd/inner.txt", "/d\xfd", "/链"})
            kept.erase(odd + name);
        kept.erase("top\xfe.txt");
    }
    std::vector<std::string> lines = PassedOverLines();
    std::sort(lines.begin(), lines.end());
    std::sort(expectedPassedOver.begin(), expectedPassedOver.end());
    EXPECT_EQ(lines, expectedPassedOver);
    EXPECT_EQ(ReadBack(archive), kept);
}

// The archive takes its target's place when complete: a target that is one of
// the listed files would replace it with an archive that leaves it out, one in
// a listed folder would be walked into the archive. Both are refused before
// anything is written, naming the entry. A name that only begins like a
// listed folder is no such target, nor is another name of a file in a listed
// folder: that file keeps its folder's name and goes into the archive.
TEST_P(ArchiveWriterTest, ATargetAmongTheSourcesIsRefusedBeforeAnythingIsWritten) {
    TempFolder::WriteAt(data + "/f/x.zip", "the listed file");
    TempFolder::WriteAt(data + "/f/sub/old.zip", "an old archive in the listed folder");
    fs::create_directory_symlink(data + "/f", work / "via-link");
    ASSERT_EQ(link((data + "/f/x.zip").c_str(), (work / "hard-link.zip").c_str()), 0);
    const std::string ending = NameFor(GetParam()).substr(std::string("归档").size());
    ASSERT_EQ(link((data + "/f/x.zip").c_str(), (work / ("in-folder" + ending)).c_str()), 0);
    struct Case {
        std::string target;
        std::vector<ArchiveWriter::Entry> entries;
        std::string refusal; // empty: the archive is written
    };
    const std::string same = "它就是列表中的“f/x.zip”，会被压缩包替换";
    const std::string inside = "它位于列表中的文件夹“f”里，压缩包会收入自身";
    const Case cases[] = {
        {data + "/f/x.zip", {Dropped("单独.bin"), Dropped("f/x.zip")}, same},
        {work / "via-link/x.zip", {Dropped("f/x.zip")}, same},
        {work / "hard-link.zip", {Dropped("f/x.zip")}, same},
        {data + "/f/new.zip", {Dropped("f")}, inside},
        {data + "/f/sub/old.zip", {Dropped("f")}, inside},
        {work / "via-link/sub/new.zip", {Dropped("f")}, inside},
        {data + "/f" + ending, {Dropped("f")}, ""},
        {work / ("in-folder" + ending), {Dropped("f")}, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.target);
        std::vector<std::string> before = TempFolder::NamesIn(data + "/f");
        std::string old = TempFolder::ReadFile(test.target);
        ArchiveWriter writer(GetParam(), String_cl(Platform_ns::Utf8ToUtf16(data)));
        EXPECT_EQ(Platform_ns::Utf16ToUtf8(writer.TargetRefusal(test.target, test.entries).Std()),
                  test.refusal);
        bool written = writer.Write(test.target, test.entries);
        EXPECT_EQ(written, test.refusal.empty());
        if (written) {
            Members read = ReadBack(test.target);
            EXPECT_EQ(read["f/x.zip"].bytes, "the listed file");
            EXPECT_EQ(read["f/sub/old.zip"].bytes, "an old archive in the listed folder");
            EXPECT_EQ(TempFolder::ReadFile(data + "/f/x.zip"), "the listed file");
            continue;
        }
        EXPECT_EQ(Platform_ns::Utf16ToUtf8(writer.ErrorText().Std()), test.refusal);
        EXPECT_EQ(TempFolder::ReadFile(test.target), old);
        EXPECT_EQ(TempFolder::NamesIn(data + "/f"), before) << "something was written";
        EXPECT_EQ(writer.FilesDone(), 0);
    }
}

// A file that changes while it is read never goes in as a member its header
// does not describe. One that already fails its first read is left out with
// the reason; one whose member has begun (the formats cannot take it back)
// fails the whole archive, naming it, and the old archive stays.
TEST_P(ArchiveWriterTest, ASourceThatChangesWhileReadIsLeftOutOrTheArchiveIsNotCommitted) {
    const std::int64_t block = ArchiveWriter::kBufferSize;
    const std::string big = Noise(static_cast<size_t>(3 * block));
    struct Case {
        const char* what;
        std::int64_t changedAt;        // the block offset where the file changes
        std::function<void(int)> edit; // given the file's descriptor
        bool committed;
    };
    const Case cases[] = {
        {"shrinks before it is read", 0, [](int fd) { ASSERT_EQ(ftruncate(fd, 10), 0); }, true},
        {"shrinks while it is read", block,
         [](int fd) { ASSERT_EQ(ftruncate(fd, off_t{5} * 1024), 0); }, false},
        {"grows while it is read", 2 * block,
         [](int fd) { ASSERT_EQ(pwrite(fd, "more", 4, 3 * ArchiveWriter::kBufferSize), 4); },
         false},
    };
    const std::string target = work / NameFor(GetParam());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        TempFolder::WriteAt(data + "/变.bin", big);
        TempFolder::WriteAt(target, "the old archive");
        ArchiveWriter writer(GetParam(), String_cl(Platform_ns::Utf8ToUtf16(data)));
        int entry = -1;
        writer.SetEntryHook([&entry](int index) { entry = index; });
        writer.SetBlockHook([&](std::int64_t offset) {
            if (entry != 0 || offset != test.changedAt)
                return;
            int fd = open((data + "/变.bin").c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            test.edit(fd);
            close(fd);
        });
        bool written = writer.Write(target, {Dropped("变.bin"), Dropped("外面.txt")});
        ASSERT_EQ(written, test.committed) << Platform_ns::Utf16ToUtf8(writer.ErrorText().Std());
        std::vector<std::string> left = TempFolder::NamesIn(work.Path().string());
        EXPECT_EQ(left, (std::vector<std::string>{"data", NameFor(GetParam())}))
            << "no temporary stays";
        if (!written) {
            EXPECT_EQ(Platform_ns::Utf16ToUtf8(writer.ErrorText().Std()),
                      "源文件“变.bin”：读取期间源文件被改动");
            EXPECT_EQ(TempFolder::ReadFile(target), "the old archive");
            continue;
        }
        passedOver = writer.PassedOver();
        EXPECT_EQ(PassedOverLines(), (std::vector<std::string>{"变.bin: 读取期间源文件被改动"}));
        EXPECT_EQ(ReadBack(target), (Members{{"外面.txt", expected["外面.txt"]}}));
    }
}

INSTANTIATE_TEST_SUITE_P(EachType, ArchiveWriterTest,
                         testing::Values(Type::Zip, Type::TarGz, Type::TarXz, Type::TarZst));

// A file over 4 GiB goes into a .zip with Zip64 sizes that unzip and Python
// read back whole. The source is sparse: a few bytes at both ends, the rest
// zeros, so the test needs little disk.
TEST(ArchiveWriterZip64Test, AFileOver4GiBIsReadBackWhole) {
    TempFolder work;
    const std::string source = work / "big.bin";
    const std::int64_t size = (std::int64_t{4} << 30) + 4099;
    {
        int descriptor = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(pwrite(descriptor, "head", 4, 0), 4);
        ASSERT_EQ(pwrite(descriptor, "tail", 4, size - 4), 4);
        close(descriptor);
    }
    const std::string archive = work / "big.zip";
    ArchiveWriter writer(Type::Zip, String_cl());
    writer.SetLevel(1);
    ASSERT_TRUE(writer.Write(archive, {{String_cl(Platform_ns::Utf8ToUtf16("big.bin")),
                                        String_cl(Platform_ns::Utf8ToUtf16(source)),
                                        App_ns::FileTransfer::Origin::Drop}}))
        << Platform_ns::Utf16ToUtf8(writer.ErrorText().Std());

    Output tested = RunCommand("LC_ALL=C.UTF-8 unzip -tq '" + archive + "'");
    EXPECT_EQ(tested.status, 0) << tested.text;
    // Python checks the CRC when it reaches the member's end, and gives its
    // size and its last bytes.
    Output read = RunCommand("/usr/bin/python3 -c 'import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1]); i = z.getinfo(\"big.bin\")\n"
                             "f = z.open(i); head = f.read(4); tail = b\"\"\n"
                             "while True:\n"
                             "    chunk = f.read(1 << 24)\n"
                             "    if not chunk: break\n"
                             "    tail = (tail + chunk)[-4:]\n"
                             "print(i.file_size, head.decode(), tail.decode())' '" +
                             archive + "'");
    EXPECT_EQ(read.status, 0) << read.text;
    EXPECT_EQ(read.text, std::to_string(size) + " head tail\n");
}

// Asked to end (SIGTERM at a logout), the program stops an archive at its
// next block, as a copy stops at its next chunk: the unfinished archive is
// dropped, the old one stays, and no temporary is left.
TEST(ArchiveWriterTerminationTest, ARequestToEndStopsTheArchiveAtItsNextBlock) {
    constexpr std::int64_t kBlock = ArchiveWriter::kBufferSize;
    TempFolder work;
    work.WriteFile("big.bin", Noise(static_cast<size_t>(4 * kBlock)));
    work.WriteFile("out/old.zip", "the old archive");
    // The child's answer, as its exit code.
    enum Answer { kStopped = 0, kWritten = 10, kNotCancelled = 11, kNotAtTheBlock = 12 };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Platform_ns::TerminationRequest::Install();
        ArchiveWriter writer(Type::Zip, String_cl());
        writer.SetBlockHook([](std::int64_t offset) {
            if (offset == kBlock)
                raise(SIGTERM);
        });
        bool written = writer.Write(
            work / "out/old.zip",
            {{String_cl(u"big.bin"), String_cl(Platform_ns::Utf8ToUtf16(work / "big.bin")),
              App_ns::FileTransfer::Origin::Drop}});
        // The block being read when the request came is the last one.
        _exit(written                            ? kWritten
              : !writer.Cancelled()              ? kNotCancelled
              : writer.BytesDone() != 2 * kBlock ? kNotAtTheBlock
                                                 : kStopped);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the signal ended the program unhandled";
    EXPECT_EQ(WEXITSTATUS(status), kStopped);
    EXPECT_EQ(TempFolder::ReadFile(work / "out/old.zip"), "the old archive");
    EXPECT_EQ(TempFolder::NamesIn(work / "out"), std::vector<std::string>{"old.zip"});
}

} // namespace

// CVNFILE under Windows: name functions on buffers, device names refused by
// the file functions, temporary names, the find walk and the byte and word I/O.
#include "platform/cvnfile.h"
#include "platform/cvntools.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the exported file functions against real files in a folder under the system's temporary
// path. TempFolder makes that folder when a test starts and empties and removes it at the end,
// with the process id in its name to keep parallel runs apart. Its Write and Read use the Windows
// calls directly, so the contents a test sets up or checks do not depend on the functions under
// test. Clearing up does use FILEDELETEMATCH, which leaves subfolders, so a test that makes one
// has to remove it itself.
class TempFolder {
public:
    TempFolder()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        path_ = std::string(base) + "cvnfile_test_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder()
    {
        FILEDELETEMATCH(path_.c_str(), "*.*");
        RemoveDirectoryA(path_.c_str());
    }
    std::string File(const std::string& name) const { return path_ + name; }
    const std::string& path() const { return path_; }

    // Replaces a file of the same name. The handle is closed before returning, so the functions
    // under test can open or delete the file.
    void Write(const std::string& name, const std::string& bytes) const
    {
        HANDLE h = CreateFileA(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                               nullptr);
        DWORD done = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        CloseHandle(h);
    }
    // Returns at most the first 256 bytes, enough for the short files written here.
    std::string Read(const std::string& name) const
    {
        HANDLE h = CreateFileA(File(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        char buf[256];
        DWORD done = 0;
        ReadFile(h, buf, sizeof buf, &done, nullptr);
        CloseHandle(h);
        return std::string(buf, done);
    }

private:
    std::string path_;
};

// On success the buffer holds the whole result; where the result does not fit, the functions that
// change a buffer in place leave the old text in it.
TEST(CvnFileNames, WriteWholeResultsOrNothing)
{
    char out[MAX_PATH];
    EXPECT_TRUE(FILENAMEPATH("c:\\data\\x.cvn", out));
    EXPECT_STREQ(out, "c:\\data\\");
    EXPECT_TRUE(FILENAMEPATHBASE("c:\\data\\x.cvn", out));
    EXPECT_STREQ(out, "c:\\data\\x");
    EXPECT_TRUE(FILENAMEBASE("c:\\data\\x.cvn", out));
    EXPECT_STREQ(out, "x");

    // "crit.SEL" takes 8 characters and a zero, 9 bytes of the 10.
    char name[10] = "crit";
    EXPECT_TRUE(FILENAMEWITHEXT(name, "SEL", sizeof name));
    EXPECT_STREQ(name, "crit.SEL");
    char tight[8] = "macro";
    EXPECT_FALSE(FILENAMEWITHEXT(tight, "MAC", sizeof tight));   // "macro.MAC" does not fit
    EXPECT_STREQ(tight, "macro");

    char folder[MAX_PATH] = " c:\\x ";
    EXPECT_TRUE(FIXPATH(folder, 0));
    EXPECT_STREQ(folder, "c:\\x\\");
    // "abc" with a separator and a zero would need 5 bytes, one more than there are.
    char small[4] = "abc";
    EXPECT_FALSE(FIXPATH(small, sizeof small));
    EXPECT_STREQ(small, "abc");
}

// Case, an extension or a folder in front do not make a device name acceptable, and for a copy it
// is refused as source and as target.
TEST(CvnFileNames, DeviceNamesNeverReachTheFileSystem)
{
    DWORD day = 0, size = 0;
    WORD minutes = 0;
    for (const char* name : {"CON", "nul.txt", "c:\\temp\\lpt1.sel", "COM3", "aux.clp"}) {
        EXPECT_FALSE(CvnFileNameIsSafe(name)) << name;
        EXPECT_FALSE(FILEEXISTS(name)) << name;
        EXPECT_FALSE(FILEDELETE(name)) << name;
        EXPECT_FALSE(FILEINFO(name, &day, &minutes, &size)) << name;
        EXPECT_FALSE(FILECOPY(name, "x.tmp")) << name;
        EXPECT_FALSE(FILECOPY("x.tmp", name)) << name;
    }
}

// The first file still exists when the second name is asked for, so the two names have to differ.
TEST(CvnFiles, TemporaryNamesAreNewFilesThatCanBeDeleted)
{
    char a[MAX_PATH], b[MAX_PATH];
    ASSERT_TRUE(CVNTEMPFILENAME(a));
    ASSERT_TRUE(CVNTEMPFILENAME(b));
    EXPECT_STRNE(a, b);
    EXPECT_TRUE(FILEEXISTS(a));
    EXPECT_TRUE(FILEDELETE(a));
    EXPECT_FALSE(FILEEXISTS(a));
    EXPECT_TRUE(FILEDELETE(b));
}

TEST(CvnFiles, FindWalksPlainFilesAndDeleteMatchCountsThem)
{
    TempFolder dir;
    dir.Write("zmi_a.dll", "a");
    dir.Write("zmi_b.dll", "bb");
    dir.Write("other.dll", "c");
    // A folder whose name fits the pattern: the walk must not report it and the delete must not
    // count it.
    CreateDirectoryA(dir.File("zmi_dir.dll").c_str(), nullptr);

    std::vector<std::string> found;
    CvnFileFind find{};
    std::string pattern = dir.File("zmi_*.dll");
    for (BOOL more = FILEFINDFIRST(pattern.c_str(), &find); more; more = FILEFINDNEXT(&find)) {
        found.push_back(find.name);
        EXPECT_EQ(std::string(find.path), dir.File(find.name));
        EXPECT_EQ(find.size, std::string(find.name) == "zmi_a.dll" ? 1u : 2u);
    }
    // After the last file the handle is already reset, so a caller that walks to the end has
    // nothing left to close.
    EXPECT_EQ(find.handle, INVALID_HANDLE_VALUE);
    // The order of a directory walk depends on the file system.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"zmi_a.dll", "zmi_b.dll"}));

    EXPECT_EQ(FILEDELETEMATCH(dir.path().c_str(), "zmi_*.dll"), 2);
    EXPECT_TRUE(FILEEXISTS(dir.File("other.dll").c_str()));
    EXPECT_EQ(FILEDELETEMATCH(dir.path().c_str(), "..\\*.*"), 0);   // this folder only
    RemoveDirectoryA(dir.File("zmi_dir.dll").c_str());
}

TEST(CvnFiles, InfoGivesDayMinutesAndSize)
{
    TempFolder dir;
    dir.Write("x.sel", "12345");
    DWORD dayNumber = 0, size = 0;
    // 0xFFFF is outside the 0 to 1439 of a day's minutes, so the check below fails if the function
    // never sets it.
    WORD minutes = 0xFFFF;
    ASSERT_TRUE(FILEINFO(dir.File("x.sel").c_str(), &dayNumber, &minutes, &size));
    EXPECT_EQ(size, 5u);
    SYSTEMTIME now;
    GetLocalTime(&now);
    int day, month, year;
    // The day number is turned back into a date to compare it with today's year.
    DATEFROMJULIAN(static_cast<int32_t>(dayNumber), &day, &month, &year);
    EXPECT_EQ(year, now.wYear);
    EXPECT_LT(minutes, 24 * 60);
    // Results the caller does not want may be passed as null.
    EXPECT_TRUE(FILEINFO(dir.File("x.sel").c_str(), nullptr, nullptr, &size));
    EXPECT_FALSE(FILEINFO(dir.File("missing.sel").c_str(), &dayNumber, &minutes, &size));
}

// Six bytes are expected: 41 for the first character, 34 12 for the word with its low byte first,
// 61 62 for the string without a terminating zero, nothing for the empty string, and FF.
TEST(CvnFileIO, BytesAndWordsAreWrittenAndReadLittleEndian)
{
    TempFolder dir;
    std::string name = dir.File("io.bin");
    HFILE out = _lcreat(name.c_str(), 0);
    ASSERT_NE(out, HFILE_ERROR);
    EXPECT_TRUE(_LPUTC(out, 0x41));
    EXPECT_TRUE(_LPUTW(out, 0x1234));
    EXPECT_TRUE(_LPUTS(out, "ab"));
    EXPECT_TRUE(_LPUTS(out, ""));
    EXPECT_TRUE(_LPUTC(out, 0xFF));
    _lclose(out);
    // The literal is split after \x12 because the letters a and b would otherwise be read as more
    // hex digits. The length is given so that the comparison covers exactly six bytes.
    EXPECT_EQ(dir.Read("io.bin"), std::string("\x41\x34\x12" "ab\xFF", 6));

    HFILE in = _lopen(name.c_str(), OF_READ);
    ASSERT_NE(in, HFILE_ERROR);
    EXPECT_EQ(_LGETC(in), 0x41);
    EXPECT_EQ(_LGETW(in), 0x1234);
    // The caller's own reads stay in step: nothing is read ahead.
    char two[2];
    EXPECT_EQ(_lread(in, two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "ab");
    EXPECT_EQ(_LGETW(in), -1);   // one byte left: no word
    // 0xFF comes back as 255, which keeps it distinct from the -1 at the end of the file.
    EXPECT_EQ(_LGETC(in), 0xFF); // and the byte is still there
    EXPECT_EQ(_LGETC(in), -1);
    _lclose(in);
}

}  // namespace

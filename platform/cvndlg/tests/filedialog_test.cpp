// The file and folder dialogs, driven through their controls.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cvndlg.h"
#include "platform/cvndlg/resource.h"
#include "platform/cvnmsg.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;

// Opens the file, typed file, picture and folder dialogs on real temporary files and works them
// through their controls. A Folder makes the files and removes them at the end of the test, while
// a Boxes object answers the message boxes and records their texts. The path buffer goes both
// ways: it names the starting folder before the call and holds the chosen path after a successful
// one. Actions are queued on the DialogDriver before each call, since the call returns only when
// the dialog closes.
class Folder {
public:
    Folder()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        char full[MAX_PATH];
        GetFullPathNameA(base, MAX_PATH, full, nullptr);
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for folders within one process, as in "cvndlg_1234_1\". The closing backslash lets
        // callers append a bare name.
        path_ = std::string(full) + "cvndlg_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++count_) + "\\";
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~Folder()
    {
        // RemoveDirectoryA fails on a folder that is not empty, so the files go first, then the
        // subfolders from newest to oldest, and the folder itself last.
        for (const auto& f : files_)
            DeleteFileA(f.c_str());
        for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it)
            RemoveDirectoryA(it->c_str());
        RemoveDirectoryA(path_.c_str());
    }
    std::string Add(const std::string& name)
    {
        std::string p = path_ + name;
        // The file stays empty. Its handle is opened without sharing and must be closed before the
        // dialog looks at the file.
        HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        files_.push_back(p);
        return p;
    }
    std::string AddDir(const std::string& name)
    {
        std::string p = path_ + name;
        CreateDirectoryA(p.c_str(), nullptr);
        dirs_.push_back(p);
        // The stored name has no closing backslash but the returned one has, which is the form the
        // folder dialog gives back.
        return p + "\\";
    }
    const std::string& path() const { return path_; }

private:
    static inline int count_ = 0;
    std::string path_;
    std::vector<std::string> files_, dirs_;
};

// Copies the entries of a list box in the order shown. LB_GETTEXT is not told the size of the
// buffer, so the buffer must hold the longest entry. A count of LB_ERR (-1) skips the loop and
// gives an empty vector.
std::vector<std::string> ListTexts(HWND list)
{
    std::vector<std::string> out;
    LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[MAX_PATH];
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

bool Contains(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Answers CVNMSG's boxes and keeps their texts.
struct Boxes {
    std::vector<std::string> texts;
    std::vector<int> answers;
    // The script holds a pointer to this object, so the destructor takes it out again before the
    // object goes away.
    Boxes() { CvnMsgSetScript(&Answer, this); }
    ~Boxes() { CvnMsgSetScript(nullptr, nullptr); }
    // Static because the script takes a plain function pointer; data brings the object back.
    // Answers are used up from the front, and IDOK is given when none are left. With {IDNO, IDYES}
    // the first box gets No, the second Yes and a third OK.
    static int CALLBACK Answer(const CvnMsgShown* shown, void* data)
    {
        auto* self = static_cast<Boxes*>(data);
        self->texts.push_back(shown->text);
        if (self->answers.empty())
            return IDOK;
        int a = self->answers.front();
        self->answers.erase(self->answers.begin());
        return a;
    }
};

// Pairs of pattern and description, each ended by a NUL, with an empty string closing the list.
// The extra NULs are written out because the list runs past the first one.
const char kTextFilters[] = "*.txt\0Text files (*.txt)\0*.*\0All files (*.*)\0\0\0";

struct HelpCalls {
    // Static because Help receives nothing but the number; a test clears it before use.
    static inline std::vector<DWORD> seen;
    static BOOL CALLBACK Help(DWORD data)
    {
        seen.push_back(data);
        return TRUE;
    }
};

TEST(FileDialog, ListsMatchingFilesAndReturnsTheChosenPath)
{
    Folder dir;
    dir.Add("a.txt");
    dir.Add("b.txt");
    dir.Add("c.dat");
    dir.AddDir("sub");
    char path[81];
    lstrcpynA(path, dir.path().c_str(), sizeof path);
    FileDialogBlock block{};
    block.title = "Read notes from file";
    block.path = path;
    block.typeLabel = "Show files of type";
    block.filters = kTextFilters;
    block.flags = 6;

    DialogDriver driver;
    std::vector<std::string> files, folders, allFiles;
    std::string label;
    driver.Expect("Read notes from file", [&](DialogControl& d) {
        files = ListTexts(d.Item(IDC_FILELIST));
        folders = ListTexts(d.Item(IDC_FOLDERLIST));
        label = d.Text(IDC_TYPELABEL);
        // Choosing another type refills the file list at once, so the second reading also finds
        // c.dat.
        d.SelectString(IDC_TYPELIST, "All files (*.*)");
        allFiles = ListTexts(d.Item(IDC_FILELIST));
        d.SelectString(IDC_FILELIST, "b.txt");
        // Selecting a file copies its name into the edit field before OK is clicked.
        EXPECT_EQ(d.Text(IDC_FILENAME), "b.txt");
        d.Click(IDOK);
    });
    ASSERT_TRUE(FILEDIALOG(nullptr, &block));
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(allFiles, (std::vector<std::string>{"a.txt", "b.txt", "c.dat"}));
    EXPECT_TRUE(Contains(folders, "[sub]"));
    EXPECT_TRUE(Contains(folders, "[..]"));
    EXPECT_EQ(label, "Show files of type");
    EXPECT_EQ(std::string(path), dir.path() + "b.txt");
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

TEST(FileDialog, TypedDialogOffersOnlyValidFilesAndShowsTheirDescription)
{
    Folder dir;
    dir.Add("good.app");
    dir.Add("bad.app");
    char path[81] = "";
    lstrcpynA(path, dir.path().c_str(), sizeof path);
    FileDialogBlock block{};
    block.title = "Open Appointments Calendar";
    block.path = path;
    block.filters = "*.app\0\0\0";
    block.flags = 6;
    // Called with a candidate path; FALSE keeps the file out of the list even though it matches
    // the pattern. Here bad.app is dropped and good.app stays.
    block.validate = [](const char* p) -> BOOL {
        return std::string(p).find("bad") == std::string::npos;
    };
    block.describe = [](const char* p, char* text) -> BOOL {
        // Steps past the last backslash, so a path ending in "\good.app" gives "Calendar of
        // good.app".
        std::string s = std::string("Calendar of ") + (std::strrchr(p, '\\') + 1);
        // The copy stops after 80 characters and a NUL.
        lstrcpynA(text, s.c_str(), 81);
        return TRUE;
    };
    block.help = &HelpCalls::Help;
    block.helpData = 101;
    HelpCalls::seen.clear();

    DialogDriver driver;
    std::vector<std::string> files;
    std::string description;
    driver.Expect("Open Appointments Calendar", [&](DialogControl& d) {
        files = ListTexts(d.Item(IDC_FILELIST));
        d.SelectString(IDC_FILELIST, "good.app");
        description = d.Text(IDC_DESCRIPTION);
        // Help must leave the dialog open, since OK is clicked afterwards. The callback receives
        // helpData unchanged, here 101.
        d.Click(IDC_HELPBUTTON);
        d.Click(IDOK);
    });
    ASSERT_TRUE(TYPEDFILEDIALOG(nullptr, &block));
    EXPECT_EQ(files, (std::vector<std::string>{"good.app"}));
    EXPECT_EQ(description, "Calendar of good.app");
    EXPECT_EQ(HelpCalls::seen, (std::vector<DWORD>{101}));
    EXPECT_EQ(std::string(path), dir.path() + "good.app");
}

TEST(FileDialog, RefusesMissingFilesDeviceNamesAndPathsThatDoNotFit)
{
    Folder dir;
    dir.Add("a.txt");
    char path[81];
    lstrcpynA(path, dir.path().c_str(), sizeof path);
    FileDialogBlock block{};
    block.title = "Open";
    block.path = path;
    block.filters = kTextFilters;
    block.flags = 6;

    // No answers are set, so each refusal box is closed with OK and the dialog carries on.
    Boxes boxes;
    DialogDriver driver;
    driver.Expect("Open", [&](DialogControl& d) {
        // Each name is refused on its own ground: no such file, a device name, a device name with
        // an extension, a device name at the end of a path, and a character that file names may
        // not hold.
        for (const char* name : {"missing.txt", "CON", "lpt1.txt", "c:\\x\\nul.dat", "a|b"}) {
            d.SetText(IDC_FILENAME, name);
            d.Click(IDOK);
        }
        // Still open: a good name is taken.
        d.SetText(IDC_FILENAME, "a.txt");
        d.Click(IDOK);
    });
    EXPECT_TRUE(FILEDIALOG(nullptr, &block));
    ASSERT_EQ(boxes.texts.size(), 5u);
    EXPECT_NE(boxes.texts[0].find("not found"), std::string::npos);
    // Box 0 belongs to missing.txt, which is a valid name without a file; boxes 1 to 4 belong to
    // the names that are invalid in themselves.
    for (size_t i = 1; i < 5; ++i)
        EXPECT_NE(boxes.texts[i].find("is not a valid file name"), std::string::npos) << i;
    EXPECT_EQ(std::string(path), dir.path() + "a.txt");

    // A path longer than the caller's buffer is refused, never cut.
    char small[16] = "";
    block.path = small;
    block.pathSize = sizeof small;
    block.flags = 2;
    boxes.texts.clear();
    // The folder's own name and "a.txt" already come to at least 16 characters without the
    // temporary folder in front, so with its NUL the path cannot fit into 16 bytes.
    std::string longName = dir.path() + "a.txt";
    driver.Expect("Open", [&](DialogControl& d) {
        d.SetText(IDC_FILENAME, longName);
        d.Click(IDOK);
        // The refusal leaves the dialog open, so Cancel is needed to end it.
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(FILEDIALOG(nullptr, &block));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("too long"), std::string::npos);
    // Neither the refusal nor Cancel writes to the caller's buffer.
    EXPECT_STREQ(small, "");
}

TEST(FileDialog, AsksBeforeAnExistingFileIsReplaced)
{
    Folder dir;
    dir.Add("old.app");
    char path[81];
    lstrcpynA(path, dir.path().c_str(), sizeof path);
    FileDialogBlock block{};
    block.title = "New Appointments Calendar";
    block.path = path;
    block.filters = "*.app\0\0\0";
    block.flags = 10;

    Boxes boxes;
    // No to the first question keeps the dialog open with its name, so the second click on OK asks
    // again and Yes accepts it. That makes two boxes.
    boxes.answers = {IDNO, IDYES};
    DialogDriver driver;
    driver.Expect("New Appointments Calendar", [&](DialogControl& d) {
        d.SetText(IDC_FILENAME, "old.app");
        d.Click(IDOK);
        d.Click(IDOK);
    });
    ASSERT_TRUE(FILEDIALOG(nullptr, &block));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[0].find("already exists"), std::string::npos);
    EXPECT_EQ(std::string(path), dir.path() + "old.app");

    // A new name needs no question.
    boxes.texts.clear();
    // The first run left the full path of old.app in the buffer, so the starting folder is put
    // back.
    lstrcpynA(path, dir.path().c_str(), sizeof path);
    driver.Expect("New Appointments Calendar", [&](DialogControl& d) {
        d.SetText(IDC_FILENAME, "fresh.app");
        d.Click(IDOK);
    });
    ASSERT_TRUE(FILEDIALOG(nullptr, &block));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(std::string(path), dir.path() + "fresh.app");
}

TEST(FolderDialog, EntersASubFolderAndReturnsIt)
{
    Folder dir;
    std::string sub = dir.AddDir("mail");
    char path[81];
    lstrcpynA(path, dir.path().c_str(), sizeof path);
    FileDialogBlock block{};
    block.title = "Default Mail Folder Path";
    block.path = path;

    DialogDriver driver;
    std::string shownFolder;
    driver.Expect("Default Mail Folder Path", [&](DialogControl& d) {
        d.SelectString(IDC_FOLDERLIST, "[mail]");
        // Selecting the entry does not enter the folder. The double click is sent by hand in the
        // form a list box uses: control id in the low word, notification in the high word, list
        // handle in lParam.
        SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_FOLDERLIST, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(d.Item(IDC_FOLDERLIST)));
        // The edit field shows the folder just entered, with its closing backslash.
        shownFolder = d.Text(IDC_FILENAME);
        d.Click(IDOK);
    });
    ASSERT_TRUE(FOLDERDIALOG(nullptr, &block));
    EXPECT_EQ(shownFolder, sub);
    EXPECT_EQ(std::string(path), sub);
}

struct Preview {
    // Static because Draw receives no user data; the test empties it before opening the dialog.
    static inline std::vector<std::string> drawn;
    static BOOL CALLBACK Draw(const char* path, HDC dc, const RECT* area)
    {
        drawn.push_back(path);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Filling the whole area with one colour lets the test count red pixels and compare the
        // number with the size of the pane.
        FillRect(dc, area, red);
        DeleteObject(red);
        return TRUE;
    }
};

TEST(PictureFileDialog, PreviewPaneDrawsTheSelectedFile)
{
    Folder dir;
    dir.Add("logo.bmp");
    dir.Add("notes.txt");
    char path[81];
    lstrcpynA(path, dir.path().c_str(), sizeof path);
    FileDialogBlock block{};
    block.title = "Include Graphic in Message Body";
    block.path = path;
    block.filters = "*.bmp;*.pcx\0Pictures\0*.*\0All files (*.*)\0\0\0";
    block.flags = 7;
    block.preview = &Preview::Draw;
    Preview::drawn.clear();

    DialogDriver driver;
    std::vector<std::string> files;
    int redBefore = -1, redAfter = -1, area = 0;
    driver.Expect("Include Graphic in Message Body", [&](DialogControl& d) {
        files = ListTexts(d.Item(IDC_FILELIST));
        HWND pane = d.Item(IDC_PREVIEW);
        RECT r;
        GetClientRect(pane, &r);
        // A client rectangle starts at 0,0, so right and bottom are its width and height.
        area = r.right * r.bottom;
        {
            // Each picture of the pane gets a canvas of its own, so that red from one cannot be
            // counted in the other.
            testsupport::Canvas canvas(r.right, r.bottom);
            canvas.PrintClient(pane);
            redBefore = canvas.Count(RGB(255, 0, 0));
        }
        d.SelectString(IDC_FILELIST, "logo.bmp");
        {
            testsupport::Canvas canvas(r.right, r.bottom);
            canvas.PrintClient(pane);
            redAfter = canvas.Count(RGB(255, 0, 0));
        }
        d.Click(IDOK);
    });
    ASSERT_TRUE(PICTUREFILEDIALOG(nullptr, &block));
    // The first filter holds two patterns parted by a semicolon, and notes.txt matches neither.
    EXPECT_EQ(files, (std::vector<std::string>{"logo.bmp"}));
    EXPECT_EQ(redBefore, 0);
    EXPECT_GT(area, 0);
    EXPECT_EQ(redAfter, area);
    // Only the last path is compared, since painting and printing the pane may call Draw more than
    // once.
    ASSERT_FALSE(Preview::drawn.empty());
    EXPECT_EQ(Preview::drawn.back(), dir.path() + "logo.bmp");
    EXPECT_EQ(std::string(path), dir.path() + "logo.bmp");
}

}  // namespace

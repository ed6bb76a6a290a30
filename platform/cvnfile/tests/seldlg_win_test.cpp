// SELFILE and NEWFILE driven through their controls with a test file type.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cvnfile.h"
#include "platform/cvnfile/resource.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::DialogControl;
using testsupport::DialogDriver;

// Opens the real dialogs on a temporary folder and works them as a user would, through their
// controls. SELFILE and NEWFILE return only once their dialog is closed, so a test first registers
// a callback with the DialogDriver and then makes the call; the callback types, selects and
// clicks, and must end the dialog. Handlers stands in for a file type and records which files it
// was run on, while Boxes answers the message boxes from a script and keeps their texts. Checks on
// what was seen follow after the call returns.
std::string ReadAll(const char* path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    char buf[64];
    DWORD n = 0;
    ReadFile(h, buf, sizeof buf, &n, nullptr);
    CloseHandle(h);
    return std::string(buf, n);
}

// The test type: a file is valid when it starts with "SEL"; its description
// is the rest of its text.
struct Handlers {
    // Static because the handlers are plain callbacks without a context argument. The fixture
    // clears them, as they outlive a single test.
    static inline std::vector<std::string> infos, removes;
    // rfind with position 0 can match only at the start, so this is a "starts with" test. A file
    // that can't be opened reads as empty and is not valid.
    static BOOL CALLBACK Valid(const char* f) { return ReadAll(f).rfind("SEL", 0) == 0; }
    static BOOL CALLBACK Describe(const char* f, char* text)
    {
        std::string t = ReadAll(f);
        if (t.rfind("SEL", 0) != 0)
            return FALSE;
        // Skips the "SEL" mark and copies at most 80 characters and a zero: "SELWeekly calls"
        // gives "Weekly calls".
        lstrcpynA(text, t.substr(3).c_str(), 81);
        return TRUE;
    }
    static BOOL CALLBACK Info(const char* f)
    {
        infos.push_back(f);
        return TRUE;
    }
    static BOOL CALLBACK Remove(const char* f)
    {
        removes.push_back(f);
        return DeleteFileA(f);
    }
    // Returning FALSE tells the dialog that nothing changed, so the lists are not filled again.
    static BOOL CALLBACK Nothing(const char*) { return FALSE; }
};

// The rename handler does nothing but is not null, which keeps its button enabled.
FileTypeHandlers SelType()
{
    FileTypeHandlers t{};
    lstrcpyA(t.extension, "SEL");
    lstrcpyA(t.description, "Record selection criteria");
    t.valid = &Handlers::Valid;
    t.describe = &Handlers::Describe;
    t.info = &Handlers::Info;
    t.create = &Handlers::Nothing;
    t.remove = &Handlers::Remove;
    t.rename = &Handlers::Nothing;
    return t;
}

// Answers message boxes while it lives, taking the answers from the front and giving IDOK once
// they run out. The script holds a pointer to this object, so it must not be copied or moved while
// in use; the destructor takes the script away again.
struct Boxes {
    std::vector<std::string> texts;
    std::vector<int> answers;
    Boxes() { CvnMsgSetScript(&Answer, this); }
    ~Boxes() { CvnMsgSetScript(nullptr, nullptr); }
    static int CALLBACK Answer(const CvnMsgShown* shown, void* data)
    {
        auto* self = static_cast<Boxes*>(data);
        self->texts.push_back(shown->text);
        int a = self->answers.empty() ? IDOK : self->answers.front();
        if (!self->answers.empty())
            self->answers.erase(self->answers.begin());
        return a;
    }
};

// Gives each test a folder with one file the dialog should list and two it should not, for
// different reasons.
class SelFileTest : public ::testing::Test {
protected:
    SelFileTest()
    {
        char base[MAX_PATH], full[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        // The dialog returns full path names, so the folder is put in the same form for the
        // comparisons to hold.
        GetFullPathNameA(base, MAX_PATH, full, nullptr);
        folder = std::string(full) + "seldlg_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        Write("a.sel", "SELWeekly calls");
        // The extension is right but the contents fail the valid handler; c.txt below is the
        // reverse.
        Write("b.sel", "XXXnot a selection");
        Write("c.txt", "SELwrong extension");
        Handlers::infos.clear();
        Handlers::removes.clear();
    }
    ~SelFileTest() override
    {
        FILEDELETEMATCH(folder.c_str(), "*.*");
        RemoveDirectoryA(folder.c_str());
    }
    void Write(const std::string& name, const std::string& text)
    {
        HANDLE h = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                               nullptr);
        DWORD n;
        WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
        CloseHandle(h);
    }
    // Reads a list box's entries in the order shown.
    static std::vector<std::string> Items(HWND list)
    {
        std::vector<std::string> out;
        LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char t[MAX_PATH];
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
            out.push_back(t);
        }
        return out;
    }

    std::string folder;
    FileTypeHandlers type = SelType();
    testsupport::RecordingParent owner;
};

// Takes the place of the Windows help call and notes the context numbers, so no help window opens.
struct HelpSeen {
    static inline std::vector<ULONG_PTR> contexts;
    static BOOL CVNAPI Record(HWND, const char*, UINT command, ULONG_PTR data)
    {
        if (command == HELP_CONTEXT)
            contexts.push_back(data);
        return TRUE;
    }
};

TEST_F(SelFileTest, OffersValidFilesOfTheTypeWithTheirDescriptions)
{
    HANDLE help = CREATEHELPSTACK(owner.hwnd(), "ZCONTACT.HLP");
    // The earlier procedure is kept and put back at the end, because the setting reaches beyond
    // this test.
    CVNWINHELPPROC before = SETWINHELPPROC(&HelpSeen::Record);
    HelpSeen::contexts.clear();
    char file[81];
    DialogDriver driver;
    std::vector<std::string> files;
    std::string description;
    driver.Expect("Load selection criteria", [&](DialogControl& d) {
        files = Items(d.Item(IDC_SF_FILES));
        d.SelectString(IDC_SF_FILES, "a.sel");
        description = d.Text(IDC_SF_DESCRIPTION);
        // Info returns TRUE, so the dialog refills its lists and loses the selection. OK still
        // works afterwards because the name field keeps "a.sel".
        d.Click(IDC_SF_INFO);
        d.Click(IDC_SF_HELP);
        d.Click(IDOK);
    });
    ASSERT_TRUE(SELFILE(owner.hwnd(), help, 8033, "Load selection criteria", folder.c_str(), file,
                        &type));
    // Neither b.sel nor c.txt may appear.
    EXPECT_EQ(files, (std::vector<std::string>{"a.sel"}));
    EXPECT_EQ(description, "Weekly calls");
    EXPECT_EQ(Handlers::infos, (std::vector<std::string>{folder + "a.sel"}));
    EXPECT_EQ(HelpSeen::contexts, (std::vector<ULONG_PTR>{8033}));
    EXPECT_EQ(std::string(file), folder + "a.sel");
    SETWINHELPPROC(before);
    DESTROYHELPSTACK(help);
}

// Types five names into one dialog. The first four are refused with a message each and leave it
// open; "a" is accepted and closes it.
TEST_F(SelFileTest, TypedNamesGetTheExtensionAndAreChecked)
{
    Boxes boxes;
    char file[81] = "unchanged";
    DialogDriver driver;
    driver.Expect("Select", [&](DialogControl& d) {
        // In turn: no such file, a file with the wrong contents, a device name, a device name
        // below a folder, and a good name.
        for (const char* typed : {"missing", "b", "CON", "sub\\lpt2.sel", "a"}) {
            d.SetText(IDC_SF_NAME, typed);
            d.Click(IDOK);
        }
    });
    ASSERT_TRUE(SELFILE(owner.hwnd(), nullptr, 0, "Select", folder.c_str(), file, &type));
    // The added extension has the type's upper case; the file a.sel is found all the same because
    // Windows ignores case here.
    EXPECT_EQ(std::string(file), folder + "a.SEL");
    ASSERT_EQ(boxes.texts.size(), 4u);
    EXPECT_NE(boxes.texts[0].find("not found"), std::string::npos);
    EXPECT_NE(boxes.texts[1].find("is not a Record selection criteria file"), std::string::npos);
    EXPECT_NE(boxes.texts[2].find("not a valid file name"), std::string::npos);
    EXPECT_NE(boxes.texts[3].find("not a valid file name"), std::string::npos);

    driver.ExpectClick("Select", IDCANCEL);
    // Cancelling must not touch the caller's buffer.
    lstrcpyA(file, "kept");
    EXPECT_FALSE(SELFILE(owner.hwnd(), nullptr, 0, "Select", folder.c_str(), file, &type));
    EXPECT_STREQ(file, "kept");
}

TEST_F(SelFileTest, DeleteAsksThenRunsTheTypesHandlerAndRefreshes)
{
    Boxes boxes;
    // No for the first click on Delete, Yes for the second.
    boxes.answers = {IDNO, IDYES};
    Write("d.sel", "SELsecond");
    char file[81];
    DialogDriver driver;
    std::vector<std::string> afterNo, afterYes;
    driver.Expect("Select", [&](DialogControl& d) {
        d.SelectString(IDC_SF_FILES, "d.sel");
        d.Click(IDC_SF_DELETE);
        afterNo = Items(d.Item(IDC_SF_FILES));
        // Declining leaves the list and its selection alone, so the second click needs no new
        // selection.
        d.Click(IDC_SF_DELETE);
        afterYes = Items(d.Item(IDC_SF_FILES));
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(SELFILE(owner.hwnd(), nullptr, 0, "Select", folder.c_str(), file, &type));
    EXPECT_EQ(afterNo, (std::vector<std::string>{"a.sel", "d.sel"}));
    EXPECT_EQ(afterYes, (std::vector<std::string>{"a.sel"}));
    // One entry shows that the handler did not run after the No.
    EXPECT_EQ(Handlers::removes, (std::vector<std::string>{folder + "d.sel"}));
}

// Two calls with the same existing file: without allowExisting the name is refused, with it the
// user is asked first.
TEST_F(SelFileTest, NewFileGivesNameAndDescriptionAndGuardsExistingFiles)
{
    Boxes boxes;
    char file[81];
    char description[41] = "Old text";
    DialogDriver driver;
    std::string shownDescription;
    driver.Expect("Save selection criteria", [&](DialogControl& d) {
        shownDescription = d.Text(IDC_SF_NEWDESCRIPTION);
        d.SetText(IDC_SF_NAME, "a");   // a.SEL exists: refused without allowExisting
        d.Click(IDOK);
        d.SetText(IDC_SF_NAME, "fresh");
        d.SetText(IDC_SF_NEWDESCRIPTION, "Calls this week");
        d.Click(IDOK);
    });
    ASSERT_TRUE(NEWFILE(owner.hwnd(), nullptr, 0, "Save selection criteria", folder.c_str(), file,
                        description, 0, &type));
    EXPECT_EQ(shownDescription, "Old text");
    // The first name's refusal left the dialog open, so the result is the second name typed.
    EXPECT_EQ(std::string(file), folder + "fresh.SEL");
    EXPECT_STREQ(description, "Calls this week");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("already exists"), std::string::npos);

    boxes.texts.clear();
    // Needed for the question whether to replace a.sel; it must be Yes for the dialog to close.
    boxes.answers = {IDYES};
    driver.Expect("Save selection criteria", [&](DialogControl& d) {
        d.SetText(IDC_SF_NAME, "a.sel");
        d.Click(IDOK);
    });
    ASSERT_TRUE(NEWFILE(owner.hwnd(), nullptr, 0, "Save selection criteria", folder.c_str(), file,
                        description, 1, &type));
    // A typed extension is kept as it is, so this ends in "a.sel" and not "a.SEL".
    EXPECT_EQ(std::string(file), folder + "a.sel");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("replace"), std::string::npos);
}

TEST_F(SelFileTest, ANameTooLongForTheCallersBufferIsRefusedNotCut)
{
    // The 70 letters, a separator and "long.SEL" already make 79 characters; with the temporary
    // folder in front the full name passes the 80 that fit.
    std::string deep = folder + std::string(70, 'd') + "\\";
    CreateDirectoryA(deep.c_str(), nullptr);
    Boxes boxes;
    char file[81] = "kept";
    char description[41] = "";
    DialogDriver driver;
    driver.Expect("New", [&](DialogControl& d) {
        d.SetText(IDC_SF_NAME, "long");
        d.Click(IDOK);
        // The refusal keeps the dialog open, so it has to be cancelled for NEWFILE to return.
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(NEWFILE(owner.hwnd(), nullptr, 0, "New", deep.c_str(), file, description, 0,
                         &type));
    EXPECT_STREQ(file, "kept");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("too long"), std::string::npos);
    // Removed here because the fixture deletes files and its own folder, and a folder that still
    // holds another can't be removed.
    RemoveDirectoryA(deep.c_str());
}

}  // namespace

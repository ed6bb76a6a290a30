// Record selection in this process on a throw-away installation: the
// search by selected records through RECSEL and its field restrictions,
// stepping through the matching records, Cancel putting the criteria back,
// selection files and their error boxes, and the tag searches.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/automation/service.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/fieldedit.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/card/tests/testdb.h"
#include "contact/card/bookmarks.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/services.h"
#include "platform/cvntools.h"
#include "contact/records/logic/pickers.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/pickersres.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "platform/cvnfile.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

// The name and description boxes of the file dialogs.
constexpr int kFileNameBox = 1100, kFileDescriptionBox = 1108;

using testsupport::DialogControl;
using testsupport::DialogDriver;
using namespace cardfixture;

class RecSel : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        inst_.SetProfile("Contact Manager", "iShowList", "0");  // straight to the first record
    }
    std::vector<uint8_t> Criteria(HWND card) {
        uint8_t* c = CardCriteria(*CardLockRecord(card));
        return std::vector<uint8_t>(c, c + SelCriteriaLayout::kMemorySize);
    }
    // Restricted, with the company range given, through the dialogs.
    void ExpectRange(DialogDriver& d, const std::string& from, const std::string& to) {
        d.Expect("Selected records", [&d, from, to](DialogControl& rs) {
            rs.SetCheck(IDC_RS_ALL, false);
            rs.SetCheck(IDC_RS_RESTRICTED, true);
            rs.Click(IDC_RS_RESTRICTED);
            EXPECT_TRUE(IsWindowEnabled(rs.Item(IDC_RS_FIELDS)));
            d.Expect("Field restrictions", [&d, from, to](DialogControl& fr) {
                SendMessageA(fr.Item(IDC_FR_LIST), LB_SETCURSEL, 0, 0);
                d.Expect("Set field restrictions", [from, to](DialogControl& one) {
                    EXPECT_EQ(one.Text(IDC_FR_NAME), " Company name");
                    one.SetText(IDC_FR_FROM, from);
                    one.SetText(IDC_FR_TO, to);
                    one.Click(IDOK);
                });
                fr.Click(IDC_FR_SET);
                fr.Click(IDOK);
            });
            rs.Click(IDC_RS_FIELDS);
            EXPECT_EQ(SendMessageA(rs.Item(IDC_RS_FIELDS), BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
            rs.Click(IDOK);
        });
    }
};

TEST_F(RecSel, SelectedRecordsThroughTheDialogAndSteppedWithPageKeys) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    DialogDriver d;
    ExpectRange(d, "B", "Sw");
    Command(CMD_SEARCH_SELECTED);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSelected);
    const std::vector<uint8_t> c = Criteria(card);
    EXPECT_EQ(SelFieldText(c.data(), 0, SelBound::kFrom), "B");
    EXPECT_EQ(SelFieldText(c.data(), 0, SelBound::kTo), "Sw");
    EXPECT_TRUE(SelRestricted(c.data()));
    // Blue Gum and Harbour Print lie in the range, Swan Valley and Adelaide not.
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    Key(card, VK_NEXT);
    EXPECT_EQ(Field(card, 0), "Harbour Print");
    const int beeps = Beeps();
    Key(card, VK_NEXT);
    EXPECT_EQ(Field(card, 0), "Harbour Print");
    EXPECT_EQ(Beeps(), beeps + 1);
    Key(card, VK_PRIOR);
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    Key(card, VK_PRIOR);
    EXPECT_EQ(Beeps(), beeps + 2);
}

TEST_F(RecSel, CancelPutsBackTheCriteriaAfterResetAndAFailedLoad) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    uint8_t* live = CardCriteria(*CardLockRecord(card));
    SelSetFieldText(live, 0, SelBound::kFrom, "Kept");
    const std::vector<uint8_t> before = Criteria(card);
    // A file that is not a selection file: an error box naming it.
    const std::string bad = Data() + "\\BAD.SEL";
    std::ofstream(bad, std::ios::binary) << "not a selection file";
    EXPECT_FALSE(SelLoadCriteria(live, bad.c_str()));
    SelReportFileError(IDS_RS_CANTLOAD, bad.c_str());
    EXPECT_EQ(Boxes("The selection criteria file " + bad + " can't be read."), 1);
    EXPECT_EQ(Criteria(card), before);
    DialogDriver d;
    d.Expect("Selected records", [](DialogControl& rs) {
        rs.Click(IDC_RS_RESET);
        rs.SetCheck(IDC_RS_TAGGED, true);
        rs.Click(IDC_RS_TAGGED);
        rs.Click(IDCANCEL);
    });
    EXPECT_EQ(SearchBySelection(card, true), 3);
    EXPECT_EQ(Criteria(card), before);
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSortField);  // as it was
}

TEST_F(RecSel, SelectionFilesRefuseOtherExtensionsAndReportFailedSaves) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    uint8_t* live = CardCriteria(*CardLockRecord(card));
    SelSetKeyword(live, SelKeywordList::kIncludeAny, 0, "CUSTOMER");
    const std::string ini = Data() + "\\ZCONTACT.INI";
    std::ofstream(ini) << "[Contact Manager]\n";
    EXPECT_FALSE(SelSaveCriteria(live, ini.c_str(), "x", true));
    std::ifstream back(ini);
    std::string line;
    std::getline(back, line);
    EXPECT_EQ(line, "[Contact Manager]");
    // Without an extension the name gets SEL; the file reads back equal.
    const std::string name = Data() + "\\CUST";
    ASSERT_TRUE(SelSaveCriteria(live, name.c_str(), "Customers", true));
    EXPECT_TRUE(SELVALID((name + ".SEL").c_str()));
    char text[96] = "";
    ASSERT_TRUE(SELDESCRIPTION((name + ".SEL").c_str(), text));
    EXPECT_STREQ(text, "Customers");
    std::vector<uint8_t> loaded(SelCriteriaLayout::kMemorySize, 0);
    ASSERT_TRUE(SelLoadCriteria(loaded.data(), name.c_str()));
    EXPECT_EQ(std::memcmp(loaded.data(), live, SelCriteriaLayout::kSize), 0);
    EXPECT_FALSE(SelSaveCriteria(live, (Data() + "\\NOFOLDER\\X.SEL").c_str(), "", false));
    EXPECT_FALSE(SELVALID(ini.c_str()));
    // The type table is counted like the database type's.
    const FileTypeHandlers* t = SelTypeTableAcquire();
    EXPECT_STREQ(t->extension, "SEL");
    EXPECT_EQ(t->valid, SELVALID);
    SelTypeTableRelease();
    EXPECT_EQ(Program().selType.uses, 0);
}

// The contents, notepad and history dialogs write their group on OK and
// nothing on Cancel; RECSEL opens them while Restricted is chosen.
TEST_F(RecSel, ContentsNotesAndHistoryDialogsWriteTheirGroupOnOkOnly) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    uint8_t* live = CardCriteria(*CardLockRecord(card));
    using L = SelCriteriaLayout;
    DialogDriver d;

    // Contents: Reset then Cancel changes nothing; Set then OK stores the text.
    SelSetFieldText(live, 3, SelBound::kContents, "Kept");
    std::vector<uint8_t> before = Criteria(card);
    d.Expect("Field contents restrictions", [](DialogControl& cr) {
        cr.Click(IDC_FR_RESET);
        cr.Click(IDCANCEL);
    });
    EXPECT_EQ(RecSelContentsRestrictions(frame_, card, live), IDCANCEL);
    EXPECT_EQ(Criteria(card), before);
    d.Expect("Field contents restrictions", [&d](DialogControl& cr) {
        SendMessageA(cr.Item(IDC_FR_LIST), LB_SETCURSEL, 0, 0);
        d.Expect("Set field contents restrictions", [](DialogControl& one) {
            EXPECT_EQ(one.Text(IDC_FR_NAME), " Company name");
            EXPECT_EQ(one.Item(IDC_FR_FROM), nullptr);
            one.SetText(IDC_CR_TEXT, "Gum");
            one.Click(IDOK);
        });
        cr.Click(IDC_FR_SET);
        char line[128] = "";
        SendMessageA(cr.Item(IDC_FR_LIST), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
        EXPECT_STREQ(line, "- Company name\tGum");
        cr.Click(IDOK);
    });
    EXPECT_EQ(RecSelContentsRestrictions(frame_, card, live), IDOK);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(SelFieldText(live, 0, SelBound::kContents), "Gum");
    EXPECT_EQ(SelFieldText(live, 3, SelBound::kContents), "Kept");
    EXPECT_EQ(SelFieldText(live, 0, SelBound::kFrom), "");

    // Notes: labels numbered from 1 (the tenth "1&0 "), the text and the boxes.
    before = Criteria(card);
    d.Expect("Notepad restrictions", [](DialogControl& nr) {
        EXPECT_EQ(nr.Text(IDC_NR_NOTEPAD0).substr(0, 3), "&1 ");
        EXPECT_EQ(nr.Text(IDC_NR_NOTEPAD0 + 9).substr(0, 4), "1&0 ");
        EXPECT_TRUE(nr.IsChecked(IDC_NR_NOTEPAD0 + 1));
        nr.SetText(IDC_NR_TEXT, "changed");
        nr.SetCheck(IDC_NR_NOTEPAD0 + 1, false);
        nr.Click(IDCANCEL);
    });
    EXPECT_EQ(RecSelNoteRestrictions(frame_, card, live), IDCANCEL);
    EXPECT_EQ(Criteria(card), before);
    d.Expect("Notepad restrictions", [](DialogControl& nr) {
        nr.SetText(IDC_NR_TEXT, "invoice");
        nr.SetCheck(IDC_NR_NOTEPAD0 + 1, false);
        nr.Click(IDOK);
    });
    EXPECT_EQ(RecSelNoteRestrictions(frame_, card, live), IDOK);
    EXPECT_EQ(SelText(live, L::Notes::offset, L::Notes::width), "invoice");
    EXPECT_TRUE(SelNotepadFlag(live, 0));
    EXPECT_FALSE(SelNotepadFlag(live, 1));
    EXPECT_TRUE(SelHasNoteSearch(live));

    // History: the date statics start empty and follow the typing; OK with
    // the empty user entry keeps the user empty.
    before = Criteria(card);
    d.Expect("History Restrictions", [](DialogControl& hr) {
        EXPECT_EQ(hr.Text(IDC_HR_FROMDATE), "");
        hr.SetText(IDC_HR_FROM, "02/28/2024");
        EXPECT_NE(hr.Text(IDC_HR_FROMDATE), "");
        EXPECT_EQ(hr.Text(IDC_HR_TODATE), "");
        EXPECT_EQ(hr.Text(IDC_HR_USER), "");
        EXPECT_GE(SendMessageA(hr.Item(IDC_HR_USER), CB_GETCOUNT, 0, 0), 2);  // the empty entry and the users
        hr.SetCheck(1151, true);
        hr.SetCheck(1161, true);
        hr.Click(IDOK);
    });
    EXPECT_EQ(RecSelHistoryRestrictions(frame_, card, live), IDOK);
    EXPECT_EQ(SelText(live, L::HistoryFrom::offset, L::HistoryFrom::width), "02/28/2024");
    EXPECT_EQ(codec::get<L::HistoryKinds>(live), 0x0201u);
    EXPECT_EQ(SelText(live, L::HistoryUser::offset, L::HistoryUser::width), "");
    before = Criteria(card);
    d.Expect("History Restrictions", [](DialogControl& hr) {
        EXPECT_TRUE(hr.IsChecked(1161));
        hr.SetCheck(1152, true);
        hr.SetText(IDC_HR_TO, "03/01/2024");
        hr.Click(IDCANCEL);
    });
    EXPECT_EQ(RecSelHistoryRestrictions(frame_, card, live), IDCANCEL);
    EXPECT_EQ(Criteria(card), before);

    // RECSEL: the buttons follow Restricted and open their dialogs.
    d.Expect("Selected records", [&d](DialogControl& rs) {
        rs.SetCheck(IDC_RS_RESTRICTED, false);
        rs.SetCheck(IDC_RS_ALL, true);
        rs.Click(IDC_RS_ALL);
        for (int id : {IDC_RS_NOTES, IDC_RS_CONTENTS, IDC_RS_HISTORY}) EXPECT_FALSE(IsWindowEnabled(rs.Item(id))) << id;
        rs.SetCheck(IDC_RS_ALL, false);
        rs.SetCheck(IDC_RS_RESTRICTED, true);
        rs.Click(IDC_RS_RESTRICTED);
        for (int id : {IDC_RS_NOTES, IDC_RS_CONTENTS, IDC_RS_HISTORY}) EXPECT_TRUE(IsWindowEnabled(rs.Item(id))) << id;
        d.Expect("Notepad restrictions", [](DialogControl& nr) {
            EXPECT_EQ(nr.Text(IDC_NR_TEXT), "invoice");
            nr.SetText(IDC_NR_TEXT, "");
            nr.Click(IDOK);
        });
        rs.Click(IDC_RS_NOTES);
        EXPECT_EQ(SendMessageA(rs.Item(IDC_RS_NOTES), BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
        rs.Click(IDCANCEL);
    });
    EXPECT_EQ(SearchBySelection(card, true), 3);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(Criteria(card), before);
}

// A header file of the given signature, version and description.
void WriteHeaderFile(const std::string& path, size_t size, const char* signature, size_t versionAt, uint16_t version,
                     size_t descriptionAt, const char* description) {
    std::string bytes(size, '\0');
    std::memcpy(&bytes[0], signature, std::strlen(signature));
    bytes[std::strlen(signature)] = '\x1A';
    bytes[versionAt] = static_cast<char>(version & 0xFF);
    bytes[versionAt + 1] = static_cast<char>(version >> 8);
    std::memcpy(&bytes[descriptionAt], description, std::strlen(description));
    std::ofstream(path, std::ios::binary) << bytes;
}

// The setup, clip and merge/purge types beside the database and selection
// types: their checks, counted tables and Delete, and FILEINFO.
TEST_F(RecSel, FileTypesCheckCountAndDeleteTheirFiles) {
    Start();
    const std::string clip = Data() + "\DAY.CLP", oldClip = Data() + "\OLD.CLP", mpd = Data() + "\DUPS.MPD";
    WriteHeaderFile(clip, 82, "ZWCLP Vers 1.0", 35, 0x0110, 37, "Monday");
    WriteHeaderFile(oldClip, 82, "Z6CLP Vers 1.0", 35, 0x0110, 37, "Old");
    WriteHeaderFile(mpd, 59, "ZWMPD Vers 1.0", 16, 0x0100, 18, "Duplicates");
    const std::string set = base_ + ".CVN";
    EXPECT_TRUE(CLPVALID(clip.c_str()));
    EXPECT_FALSE(CLPVALID(oldClip.c_str()));
    EXPECT_FALSE(CLPVALID(mpd.c_str()));
    EXPECT_TRUE(MPDVALID(mpd.c_str()));
    EXPECT_FALSE(MPDVALID((Data() + "\NONE.MPD").c_str()));
    char text[96] = "untouched";
    EXPECT_FALSE(MPDDESCRIPTION(clip.c_str(), text));
    EXPECT_STREQ(text, "untouched");
    ASSERT_TRUE(CLPDESCRIPTION(clip.c_str(), text));
    EXPECT_STREQ(text, "Monday");
    // A setup file passes the set file's checks and shows no details.
    EXPECT_EQ(SUPVALID(set.c_str()), CVNVALID(set.c_str()));
    EXPECT_TRUE(SUPVALID(set.c_str()));
    EXPECT_FALSE(SUPINFO(set.c_str()));

    struct Type {
        const FileTypeHandlers* (*acquire)();
        void (*release)();
        const char* extension;
        bool deletes;
    };
    const Type types[] = {
        {SupTypeTableAcquire, SupTypeTableRelease, "SUP", false},
        {SelTypeTableAcquire, SelTypeTableRelease, "SEL", true},
        {ClipTypeTableAcquire, ClipTypeTableRelease, "CLP", true},
        {MergePurgeTypeTableAcquire, MergePurgeTypeTableRelease, "MPD", true},
    };
    for (const Type& t : types) {
        const FileTypeHandlers* a = t.acquire();
        const FileTypeHandlers* b = t.acquire();
        EXPECT_EQ(a, b);
        EXPECT_STREQ(a->extension, t.extension);
        EXPECT_EQ(a->remove != nullptr, t.deletes) << t.extension;
        t.release();
        EXPECT_NE(a->valid, nullptr) << t.extension;  // still acquired once
        t.release();
        EXPECT_EQ(a->valid, nullptr) << t.extension;
        t.release();  // one release too many changes nothing
        EXPECT_EQ(t.acquire()->info != nullptr, true) << t.extension;
        t.release();
    }
    // A database is no single file: its type offers no Delete.
    EXPECT_EQ(DbTypeTableAcquire(Program().instance)->remove, nullptr);
    DbTypeTableRelease();

    // Delete removes a file of the type and leaves any other alone.
    EXPECT_FALSE(MPDDELETE(clip.c_str()));
    EXPECT_NE(GetFileAttributesA(clip.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(CLPDELETE(clip.c_str()));
    EXPECT_EQ(GetFileAttributesA(clip.c_str()), INVALID_FILE_ATTRIBUTES);

    // FILEINFO shows the description, the name in lower case and the size;
    // a file failing its check shows nothing.
    DialogDriver d;
    d.Expect("File information", [&mpd](DialogControl& fi) {
        EXPECT_EQ(fi.Text(IDC_INFO_DESCRIPTION), "Duplicates");
        std::string lower = mpd;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(fi.Text(IDC_INFO_NAME), lower);
        EXPECT_EQ(fi.Text(IDC_INFO_TOTAL), "59");
        EXPECT_NE(fi.Text(IDC_FI_DATE), "");
        fi.Click(IDOK);
    });
    EXPECT_TRUE(MPDINFO(mpd.c_str()));
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_FALSE(SELINFO(mpd.c_str()));
}

// ZCONTACT.EXE exports each handler under its name and its ordinal.
TEST(ContactExports, HandlersByNameAndOrdinal) {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string exe = self;
    exe = exe.substr(0, exe.find_last_of('\\') + 1) + "ZCONTACT.EXE";
    HMODULE m = LoadLibraryExA(exe.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(m, nullptr) << exe;
    const std::pair<const char*, int> exports[] = {
        {"SELCREATE", 1},  {"MPDDELETE", 2},       {"MPDINFO", 3},        {"SELRENAME", 4},      {"CLPCREATE", 5},
        {"SELDELETE", 6},  {"CLPRENAME", 7},       {"CVNCREATE", 8},      {"SELINFO", 9},        {"CLPDELETE", 13},
        {"CVNRENAME", 19}, {"CLPINFO", 27},        {"CVNDELETE", 28},     {"MPDVALID", 29},      {"SUPCREATE", 35},
        {"CVNINFO", 36},   {"SELVALID", 37},       {"SUPRENAME", 38},     {"MPDDESCRIPTION", 39}, {"SUPDELETE", 40},
        {"CLPVALID", 41},  {"SUPINFO", 42},        {"SELDESCRIPTION", 43}, {"CVNVALID", 44},     {"CLPDESCRIPTION", 45},
        {"CVNDESCRIPTION", 46}, {"SUPVALID", 47},  {"MPDCREATE", 49},     {"MPDRENAME", 50},     {"SUPDESCRIPTION", 51},
        {"CVNINFODLGPROC", 90}, {"CLPINFODLGPROC", 91}, {"SELINFODLGPROC", 92}, {"MPDINFODLGPROC", 93},
    };
    for (const auto& [name, ordinal] : exports) {
        FARPROC byName = GetProcAddress(m, name);
        EXPECT_NE(byName, nullptr) << name;
        EXPECT_EQ(byName, GetProcAddress(m, MAKEINTRESOURCEA(ordinal))) << name;
    }
    FreeLibrary(m);
}

// The database's options: the selected-records default checks its contact
// button whatever the criteria say (neither: the last choice), and with
// "Contact" disabled as a name field the sort list has no name entries.
TEST_F(RecSel, DatabaseOptionsSetTheContactButtonsAndTheNameEntries) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    HDB db = CardGetDatabase(card);
    const struct {
        uint8_t contacts, name;
        bool all, primary, nameEntries;
    } cases[] = {
        {kContactsAll, 0, true, false, true},
        {kContactsPrimary, 0, false, true, true},
        {0, 0, false, true, true},  // the last choice: primary
        {kContactsAll, kContactNoName, true, false, false},
        {0, 0, true, false, true},  // the last choice: all
    };
    for (const auto& c : cases) {
        cvndb::DbHeader* h = LOCK_DBHEADER(db);
        h->config.options[kSelectedContactsOption] = c.contacts;
        h->config.options[kContactSearchOption] = c.name;
        UNLOCK_DBHEADER(db);
        DialogDriver d;
        bool seen = false;
        d.Expect("Options", [&](DialogControl& rs) {
            EXPECT_EQ(rs.IsChecked(IDC_RS_ALLCONTACTS), c.all) << int(c.contacts);
            EXPECT_EQ(rs.IsChecked(IDC_RS_PRIMARY), c.primary) << int(c.contacts);
            const LRESULT first = SendMessageA(rs.Item(IDC_RS_SORT), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>("First name"));
            EXPECT_EQ(first != CB_ERR, c.nameEntries) << int(c.name);
            rs.Click(IDOK);
            seen = true;
        });
        EXPECT_TRUE(RecSelRunDialog(frame_, card, "Options", CardCriteria(*CardLockRecord(card)), 0));
        EXPECT_TRUE(seen);
        EXPECT_EQ(SelContactsMode(CardCriteria(*CardLockRecord(card))), c.all ? 1 : 0);
    }
}

// What the selection dialog shows, and what its criteria hold, as one line.
std::string ShownState(const DialogControl& rs) {
    auto on = [&](int id) { return rs.IsChecked(id) ? '1' : '0'; };
    std::string mode = rs.IsChecked(IDC_RS_CURRENT) ? "C" : "";
    if (rs.IsChecked(IDC_RS_RESTRICTED)) mode += "R";
    if (rs.IsChecked(IDC_RS_ALL)) mode += "A";
    return "mode " + mode + " tagged " + on(IDC_RS_TAGGED) + " user " + on(IDC_RS_UTAGGED) + " nosort " +
           on(IDC_RS_DONTSORT) + " sort " + (IsWindowEnabled(rs.Item(IDC_RS_SORT)) ? '1' : '0') + " all " +
           on(IDC_RS_ALLCONTACTS) + " primary " + on(IDC_RS_PRIMARY);
}
std::string RunState(const uint8_t* c) {
    using L = SelCriteriaLayout;
    auto word = [&](size_t at) { return codec::get_u16(c, at); };
    const char* mode = word(L::Current::offset) ? "C" : word(L::Restricted::offset) ? "R" : "A";
    auto bit = [&](bool b) { return b ? '1' : '0'; };
    const uint16_t contacts = word(L::ContactsMode::offset);
    return std::string("mode ") + mode + " tagged " + bit(word(L::Tagged::offset)) + " user " +
           bit(word(L::UserTagged::offset)) + " nosort " + bit(word(L::DontSort::offset)) + " sort " +
           bit(!word(L::DontSort::offset)) + " all " + bit(contacts == 1) + " primary " + bit(contacts == 0);
}

// A click as the mouse gives it: the button itself checks its group.
void UserClick(const DialogControl& rs, int id) { SendMessageA(rs.Item(id), BM_CLICK, 0, 0); }

// Every click leaves the dialog showing what its criteria will run, in
// each mode; a selection file saved and loaded back shows and holds the
// same state.
TEST_F(RecSel, TheDialogShowsWhatRunsInEveryModeAndThroughASelFile) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    std::vector<uint8_t> c(SelCriteriaLayout::kMemorySize, 0);
    SelResetCriteria(c.data());
    const std::string file = Data() + "\\ROUND.SEL";
    const struct Step {
        int id;
        const char* want;  // the state after the click
    } steps[] = {
        {IDC_RS_RESTRICTED, "mode R tagged 0 user 0 nosort 0 sort 1 all 0 primary 1"},
        {IDC_RS_TAGGED, "mode R tagged 1 user 0 nosort 0 sort 1 all 0 primary 1"},
        {IDC_RS_UTAGGED, "mode R tagged 1 user 1 nosort 0 sort 1 all 0 primary 1"},
        {IDC_RS_DONTSORT, "mode R tagged 1 user 1 nosort 1 sort 0 all 0 primary 1"},
        {IDC_RS_ALLCONTACTS, "mode R tagged 1 user 1 nosort 1 sort 0 all 1 primary 0"},
        {IDC_RS_ALL, "mode A tagged 1 user 1 nosort 1 sort 0 all 1 primary 0"},
        {IDC_RS_RESTRICTED, "mode R tagged 1 user 1 nosort 1 sort 0 all 1 primary 0"},
        {IDC_RS_UTAGGED, "mode R tagged 1 user 0 nosort 1 sort 0 all 1 primary 0"},
        {IDC_RS_DONTSORT, "mode R tagged 1 user 0 nosort 0 sort 1 all 1 primary 0"},
    };
    DialogDriver d;
    std::vector<uint8_t> saved;
    std::string savedShown;
    d.Expect("Options", [&](DialogControl& rs) {
        EXPECT_EQ(ShownState(rs), RunState(c.data())) << "opened";
        for (const Step& step : steps) {
            UserClick(rs, step.id);
            EXPECT_EQ(ShownState(rs), step.want) << step.id;
            EXPECT_EQ(RunState(c.data()), step.want) << step.id;
        }
        d.Expect("Save selection criteria", [&](DialogControl& f) {
            f.SetText(kFileNameBox, file);
            f.SetText(kFileDescriptionBox, "Tagged, all contacts");
            f.Click(IDOK);
        });
        UserClick(rs, IDC_RS_SAVE);
        saved.assign(c.begin(), c.end());
        savedShown = ShownState(rs);
        // Changed after the save, then loaded back.
        UserClick(rs, IDC_RS_TAGGED);
        UserClick(rs, IDC_RS_RESET);
        UserClick(rs, IDC_RS_ALL);
        d.Expect("Load selection criteria", [&](DialogControl& f) {
            f.SetText(kFileNameBox, file);
            f.Click(IDOK);
        });
        UserClick(rs, IDC_RS_LOAD);
        EXPECT_EQ(ShownState(rs), RunState(c.data())) << "loaded";
        EXPECT_EQ(ShownState(rs), savedShown);
        rs.Click(IDOK);
    });
    EXPECT_EQ(RecSelRunDialog(frame_, card, "Options", c.data(), 0), 1);
    EXPECT_EQ(d.PendingScripts(), 0u);
    ASSERT_EQ(saved.size(), c.size());
    EXPECT_EQ(std::memcmp(saved.data(), c.data(), SelCriteriaLayout::kSize), 0);  // the file's part
    EXPECT_TRUE(SELVALID(file.c_str()));

    // Offered the current record: the dialog opens on it and shows so.
    SelResetCriteria(c.data());
    d.Expect("Options", [&](DialogControl& rs) {
        EXPECT_EQ(ShownState(rs), RunState(c.data())) << "current";
        EXPECT_TRUE(rs.IsChecked(IDC_RS_CURRENT));
        UserClick(rs, IDC_RS_RESTRICTED);
        UserClick(rs, IDC_RS_TAGGED);
        UserClick(rs, IDC_RS_CURRENT);
        EXPECT_EQ(ShownState(rs), RunState(c.data())) << "back to current";
        EXPECT_TRUE(rs.IsChecked(IDC_RS_TAGGED));
        rs.Click(IDOK);
    });
    constexpr int kOfferCurrent = 0x10;
    EXPECT_EQ(RecSelRunDialog(frame_, card, "Options", c.data(), kOfferCurrent), 1);
}

TEST_F(RecSel, TaggedSearchShowsTheTaggedRecordsOrLeavesTheCard) {
    Start();
    HWND card = OpenAt(base_, 1, 0);
    ASSERT_NE(card, nullptr);
    Command(CMD_SEARCH_PTAGS);
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");  // nothing tagged
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSortField);  // as it was
    Command(CMD_TAG);
    Command(CMD_SEARCH_PTAGS);
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchTagged);
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    const int beeps = Beeps();
    Key(card, VK_NEXT);
    EXPECT_EQ(Beeps(), beeps + 1);
}

}  // namespace
}  // namespace contact

namespace contact {
namespace {

MacroValue Num(int n) {
    MacroValue v;
    v.present = true;
    v.number = n;
    return v;
}
MacroValue Text(const std::string& t) {
    MacroValue v;
    v.present = true;
    v.text = t;
    return v;
}

// Search > By sort field (Ctrl+S). On the card: the record cleared, a
// value typed into an indexed field; Enter searches, Esc or nothing found
// goes back to the record, and the cleared image is never stored.
TEST_F(RecSel, SortFieldMenuTypesTheValueOnTheCardOrPicksTheField) {
    Start();
    HWND card = OpenAt(base_, 1, 0);  // Blue Gum Landscaping
    ASSERT_NE(card, nullptr);
    HDB peer = OPEN_DB(Set(base_).c_str());
    ASSERT_NE(peer, nullptr);
    auto disk = [peer, this] {
        std::vector<uint8_t> bytes;
        for (uint32_t r : w_.records) {
            cvndb::RecordImage image;
            std::memset(&image, 0, sizeof image);
            EXPECT_EQ(READ_RECORD(peer, &image, r, -1), cvndb::kDbOk);
            const uint8_t* at = reinterpret_cast<const uint8_t*>(&image);
            bytes.insert(bytes.end(), at, at + sizeof image);
        }
        return bytes;
    };
    const std::vector<uint8_t> stored = disk();
    const cvndb::DbHeader* h = CardLockHeader(card);
    int plain = -1;  // a field of the side that has no index
    const int side = static_cast<int>(CardWord(card, kSlotSide));
    for (int i = 0; plain < 0 && i < 200 && CardGetFieldPlacement(card, side, i).field >= 0; ++i)
        if (!FieldIsSearchable(*h, CardGetFieldPlacement(card, side, i).field))
            plain = CardGetFieldPlacement(card, side, i).field;
    CardUnlockHeader(card);
    ASSERT_GT(plain, 0);
    auto type = [this, card](const std::string& text) {
        for (char c : text) {
            MSG m = {card, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1, 0, {}};
            FrameTranslateMessage(frame_, &m);
        }
        testsupport::PumpMessages();
    };
    struct Case {
        const char* typed;
        UINT key;
        const char* shown;  // the company afterwards
    };
    const Case cases[] = {
        {"Zz", VK_RETURN, "Blue Gum Landscaping"},  // nothing found
        {"Swan", VK_ESCAPE, "Blue Gum Landscaping"},
        {"Harb", VK_RETURN, "Harbour Print"},
    };
    for (const Case& c : cases) {
        Key(card, 'S', testsupport::kCtrl);
        ASSERT_EQ(CardGetKind(card), 4) << c.typed;
        EXPECT_EQ(CardWord(card, kSlotEditState), 1);
        EXPECT_EQ(CardGetCurrentField(card), 0);
        EXPECT_EQ(std::string(CardLockRecord(card)->editor.text), "") << "the card is cleared";
        // The caret does not go to a field without an index, and no record
        // command or closing runs from the entry.
        FieldGotoNumber(card, plain, true);
        EXPECT_EQ(CardGetCurrentField(card), 0);
        Command(CMD_MODIFY);
        Command(CMD_INSERT);
        EXPECT_FALSE(CardClose(card));
        EXPECT_EQ(CardGetKind(card), 4);
        type(c.typed);
        EXPECT_EQ(std::string(CardLockRecord(card)->editor.text), c.typed);
        Key(card, c.key);
        EXPECT_EQ(CardGetKind(card), kChildCardView) << c.typed;
        EXPECT_EQ(Field(card, 0), c.shown) << c.typed;
        EXPECT_EQ(Field(card, 26), "ACC-" + std::string(c.shown).substr(0, 3)) << "the whole record is read again";
        EXPECT_EQ(disk(), stored) << c.typed;
    }
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSortField);
    Key(card, VK_NEXT);
    EXPECT_EQ(Field(card, 0), "Swan Valley Computing");
    CLOSE_DB(peer);

    // From a list: the field picker, then the value asked for; Cancel of
    // the picker leaves the card.
    Program().settings.showType = 1;
    DialogDriver d;
    d.Expect("Show by sort field", [](DialogControl& f) {
        EXPECT_TRUE(f.SelectString(IDC_SF_LIST, "1:\tCompany name"));
        f.Click(IDOK);
    });
    d.Expect("Show sort field", [](DialogControl& ask) {
        EXPECT_EQ(ask.Text(CVNINPUT_PROMPT), "Company name:");
        ask.SetText(CVNINPUT_EDIT, "Adel");
        ask.Click(IDOK);
    });
    Key(card, 'S', testsupport::kCtrl);
    EXPECT_EQ(Field(card, 0), "Adelaide Hills Bakery");
    d.ExpectClick("Show by sort field", IDCANCEL);
    EXPECT_EQ(SearchBySortFieldMenu(card), 0);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(Field(card, 0), "Adelaide Hills Bakery");
    EXPECT_EQ(CardGetKind(card), kChildCardView);
}

class RecSelMacros : public RecSel {
protected:
    uint16_t Call(HWND card, uint16_t number, std::vector<MacroValue> args) {
        const CardMacroFunction* f = FindCardMacroFunction(number);
        EXPECT_NE(f, nullptr) << number;
        if (!f) return 99;
        MacroCall call;
        call.frame = frame_;
        call.card = card;
        call.args.push_back(MacroValue{});
        for (MacroValue& v : args) call.args.push_back(v);
        return f->worker(call).code;
    }
};

TEST_F(RecSelMacros, FunctionsSetTheCriteriaAndRefuseNumbersOutOfRange) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Call(card, 1221, {}), 0);
    EXPECT_EQ(Call(card, 1223, {Num(1), Text("B"), Text("Sw")}), 0);
    EXPECT_EQ(Call(card, 1225, {Num(2), Text("customer")}), 0);
    EXPECT_EQ(Call(card, 1229, {Num(3)}), 0);  // the flag left out: on
    EXPECT_EQ(Call(card, 1229, {Num(4), Num(0)}), 0);
    EXPECT_EQ(Call(card, 1231, {Num(0), Num(1)}), 0);
    const std::vector<uint8_t> set = Criteria(card);
    EXPECT_TRUE(SelRestricted(set.data()));
    EXPECT_EQ(SelFieldText(set.data(), 0, SelBound::kTo), "Sw");
    EXPECT_EQ(SelKeyword(set.data(), SelKeywordList::kIncludeAny, 1), "CUSTOMER");
    EXPECT_TRUE(SelNotepadFlag(set.data(), 2));
    EXPECT_FALSE(SelNotepadFlag(set.data(), 3));
    EXPECT_TRUE(SelDontSort(set.data()));
    EXPECT_EQ(SelSortField(set.data()), 0);
    // Numbers out of range: code 2, nothing changed.
    const struct {
        uint16_t number;
        std::vector<MacroValue> args;
    } refused[] = {
        {1223, {Num(0), Text("a"), Text("b")}}, {1223, {Num(77), Text("a"), Text("b")}},
        {1225, {Num(9), Text("K")}},            {1229, {Num(11)}},
        {1230, {Num(0), Text("=x")}},           {1231, {Num(1), Num(77)}},
        {1236, {Text(Data() + "\\NONE.SEL")}},  {1237, {Text(Data() + "\\ZCONTACT.INI"), Text("x")}},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(Call(card, r.number, r.args), 2) << r.number;
        EXPECT_EQ(Criteria(card), set) << r.number;
    }
    EXPECT_FALSE(FILEEXISTS((Data() + "\\ZCONTACT.INI").c_str()));
    // The recorded first-name and last-name orders replay.
    EXPECT_EQ(Call(card, 1231, {Num(1), Num(0)}), 0);
    EXPECT_EQ(SelSortField(Criteria(card).data()), -1);
    EXPECT_FALSE(SelDontSort(Criteria(card).data()));
    EXPECT_EQ(Call(card, 1231, {Num(1), Num(-1)}), 0);
    EXPECT_EQ(SelSortField(Criteria(card).data()), -2);
    // Reset keeps the mode; a card that is not one answers 2.
    EXPECT_EQ(Call(card, 1234, {}), 0);
    EXPECT_TRUE(SelRestricted(Criteria(card).data()));
    EXPECT_FALSE(SelHasRestriction(Criteria(card).data()));
    EXPECT_EQ(Call(frame_, 1220, {}), 2);
}

TEST_F(RecSelMacros, FunctionsWriteTheSameFileAsTheDialogsCriteria) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    // Through the dialog.
    DialogDriver d;
    ExpectRange(d, "B", "Sw");
    ASSERT_EQ(SearchBySelection(card, true), 0);
    const std::string byDialog = Data() + "\\DIALOG.SEL";
    ASSERT_TRUE(SelSaveCriteria(CardCriteria(*CardLockRecord(card)), byDialog.c_str(), "same", true));
    // Through the functions on a fresh card.
    HWND fresh = OpenAt(base_, 1, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Call(fresh, 1234, {}), 0);
    EXPECT_EQ(Call(fresh, 1221, {}), 0);
    EXPECT_EQ(Call(fresh, 1223, {Num(1), Text("B"), Text("Sw")}), 0);
    const std::string byMacro = Data() + "\\MACRO.SEL";
    EXPECT_EQ(Call(fresh, 1237, {Text(byMacro), Text("same")}), 0);
    // And through execute strings on a third card.
    HWND third = OpenAt(base_, 2, 0);
    ASSERT_NE(third, nullptr);
    const std::string byString = Data() + "\\STRING.SEL";
    for (const std::string& command : {std::string("RecSelReset"), std::string("RecSelRestricted"),
                                       std::string("RecSelField(1,B,Sw)"), "RecSelSave(" + byString + ",same)"})
        EXPECT_TRUE(DdeExecuteCommand(frame_, third, command)) << command;
    EXPECT_FALSE(DdeExecuteCommand(frame_, third, "RecSelField(77,a,b)"));
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    };
    const std::string da = read(byDialog);
    EXPECT_EQ(da.size(), 10119u);
    EXPECT_EQ(da, read(byMacro));
    EXPECT_EQ(da, read(byString));
}

// The sort-field search: a value given or asked for, nothing found leaving
// the card, fields the card may not search refused; its macro functions
// and execute strings; the end of the on-card entry.
TEST_F(RecSelMacros, SortFieldSearchFromValuesMacrosAndTheCard) {
    Start();
    HWND card = OpenAt(base_, 1, 0);
    ASSERT_NE(card, nullptr);
    const std::string start = Field(card, 0);
    struct Case {
        int field;
        const char* value;
        int result;
        const char* shown;  // the card's company afterwards ("" as it was)
    };
    const Case cases[] = {
        {0, "H", 0, "Harbour Print"}, {0, "Zz", 2, ""}, {0, "sw", 0, "Swan Valley Computing"},
        {76, "x", 1, ""},             {-3, "x", 1, ""},
    };
    for (const Case& c : cases) {
        const std::string before = Field(card, 0);
        EXPECT_EQ(SearchBySortField(card, c.field, c.value, 0), c.result) << c.field << " " << c.value;
        EXPECT_EQ(Field(card, 0), *c.shown ? std::string(c.shown) : before) << c.value;
    }
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSortField);
    // A field without an index is refused.
    const cvndb::DbHeader* h = CardLockHeader(card);
    int plain = -1;
    for (int f = 0; f < kFieldCount && plain < 0; ++f)
        if (!FieldIsSearchable(*h, f)) plain = f;
    CardUnlockHeader(card);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(SearchBySortField(card, plain, "a", 0), 1);

    // Without a value the text input asks; Cancel answers 3.
    DialogDriver d;
    d.Expect("Show sort field", [](DialogControl& ask) {
        EXPECT_EQ(ask.Text(CVNINPUT_PROMPT), "Company name:");
        ask.SetText(CVNINPUT_EDIT, "Blue");
        ask.Click(IDOK);
    });
    EXPECT_EQ(SearchBySortField(card, 0, nullptr, 0), 0);
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");
    d.Expect("Show sort field", [](DialogControl& ask) { ask.Click(IDCANCEL); });
    EXPECT_EQ(SearchBySortField(card, 0, nullptr, 0), 3);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(Field(card, 0), "Blue Gum Landscaping");

    // Macro functions: field numbers from 1 up to the database's count.
    const int count = CardWord(card, kSlotSides) == 4 ? 76 : 38;
    EXPECT_EQ(Call(card, 1106, {Num(1), Text("Harb")}), 0);
    EXPECT_EQ(Field(card, 0), "Harbour Print");
    EXPECT_EQ(Call(card, 1106, {Num(count + 1), Text("A")}), 2);
    EXPECT_EQ(Call(card, 1106, {Num(0), Text("A")}), 2);
    EXPECT_EQ(Call(card, 1106, {Num(1), Text("Zz")}), 2);
    EXPECT_EQ(Field(card, 0), "Harbour Print");
    EXPECT_EQ(Call(card, 1108, {}), 2);  // nothing tagged
    EXPECT_EQ(Call(card, 1107, {Num(1)}), 0);  // the card's criteria as they are: every record
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSelected);
    EXPECT_EQ(Call(nullptr, 1103, {}), 2);
    const CardMacroFunction* useList = FindCardMacroFunction(1117);
    ASSERT_NE(useList, nullptr);
    MacroCall call;
    call.frame = frame_;
    call.args.push_back(Num(0));
    EXPECT_EQ(useList->worker(call).code, 0);
    EXPECT_FALSE(SearchListIsOn(frame_));
    call.args[0] = Num(1);
    useList->worker(call);
    EXPECT_TRUE(SearchListIsOn(frame_));

    // Execute strings, both names of each command; their fields count from
    // 0, so 1 is the second field (no index on this card), not the company.
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "SearchSortField(0,\"Swan\",0)"));
    EXPECT_EQ(Field(card, 0), "Swan Valley Computing");
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "ShowSortField(0,\"Adel\",0)"));
    EXPECT_EQ(Field(card, 0), "Adelaide Hills Bakery");
    // These commands answer success once they ran: nothing found, or a
    // field the card cannot search, leaves the card.
    for (const char* command : {"SearchSortField(1,\"Harb\",0)", "SearchSortField(-3,\"Harb\",0)",
                                "ShowSortField(76,\"Harb\",0)", "SearchSortField(0,\"Zz\",0)"}) {
        EXPECT_TRUE(DdeExecuteCommand(frame_, card, command)) << command;
        EXPECT_EQ(Field(card, 0), "Adelaide Hills Bakery") << command;
    }
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "ShowTagged(0)"));
    EXPECT_EQ(Field(card, 0), "Adelaide Hills Bakery");
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSortField);
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "SearchSelected(0,0)"));

    // The on-card entry ends: the value typed into the field under the
    // caret, or Quit putting the kept search back (straight to the record).
    SearchListSetOn(frame_, false);
    const int side = static_cast<int>(CardWord(card, kSlotSide));
    int company = -1;
    for (int i = 0; company < 0 && CardGetFieldPlacement(card, side, i).field >= 0 && i < 200; ++i)
        if (CardGetFieldPlacement(card, side, i).field == 0) company = i;
    ASSERT_GE(company, 0);
    CardSetSideCursor(card, side, company);
    CardSaveSearchState(card);
    CardRecordBuffer* b = CardLockRecord(card);
    FieldStoreValue(&b->record, &b->contact, 0, "Harbour");
    EXPECT_EQ(SearchBySortFieldOnCard(card, 2), 0);
    EXPECT_EQ(Field(card, 0), "Harbour Print");
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSortField);
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "SearchSelected(1,0)"));  // no dialog whatever the flag
    const std::string selected = Field(card, 0);
    CardSaveSearchState(card);
    EXPECT_EQ(SearchBySortFieldOnCard(card, 1), 1);
    EXPECT_EQ(SearchModeOf(*CardLockRecord(card)), kSearchSelected);
    EXPECT_EQ(Field(card, 0), selected);
}

}  // namespace
}  // namespace contact

// The database configuration dialog on a throw-away database: pages driven
// as a user would, OK's store, reopen, index rebuild and notice to the
// other cards, Cancel, and the refusals.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/dbconfig.h"
#include "contact/card/dbconfigres.h"
#include "contact/card/history.h"
#include "contact/card/logic/historyevent.h"
#include "contact/card/logic/indexchange.h"
#include "contact/card/tests/cardfixture.h"
#include "controls/cvnctl_tabdialog.h"

namespace contact {
namespace {

using namespace cardfixture;

// The captions select which script DialogDriver runs for a dialog, and the message texts are
// looked up in the recorded boxes or in g_answers. Each must therefore match the program's wording
// to the letter.
constexpr char kConfigCaption[] = "Database Configuration";
constexpr char kAttributesCaption[] = "Field attributes";
constexpr char kVersionQuestion[] =
    "Enabling version 2 features will make the database incompatible with previous versions of Corvane. Are you "
    "sure you wish to enable these features?";
constexpr char kPasswordCaption[] = "Database password";
constexpr char kPasswordChanged[] = "Password changed.";
constexpr char kNotStored[] = "The database configuration could not be stored. Nothing was changed.";
// Tab positions counted from 0, as TABDLG_SETSEL takes them. Page 0 is the one the dialog opens on
// and holds the description.
constexpr int kPageFields = 1, kPageSpecial = 2, kPageAddress = 3, kPageNotepads = 4, kPageAction = 6,
              kPageHistory = 7;
// Two different numberings: 26 is the field's number in the Field options list, while 6 is the
// number of its index as IndexWalk and FIND_RECORD take it.
constexpr int kIndexedField = 26, kFieldIndex = 6;  // a field whose index can be switched

// Boxes are recorded and answered by their text (OK when not listed).
std::map<std::string, int> g_answers;
// The box is recorded before its answer is chosen, so Boxes can count it whatever the answer is. A
// box without text is looked up as an empty string, because a std::string cannot be built from a
// null pointer.
int CALLBACK AnswerBoxes(const CvnMsgShown* shown, void* data) {
    RecordBoxes(shown, data);
    auto it = g_answers.find(shown->text ? shown->text : "");
    return it == g_answers.end() ? IDOK : it->second;
}

// Binary mode keeps line ends and control characters as they are on disk, so two results can be
// compared byte for byte. A file that cannot be opened gives an empty vector.
std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A page chosen as a click on its tab does.
void ShowPage(const DialogControl& d, int page) {
    HWND tabs = d.Item(IDC_CFG_TABS);
    SendMessageA(tabs, TABDLG_SETSEL, page, 0);
    // The selection is set first and then the dialog is told by hand, with the control's id in the
    // low word and the notice code in the high word, the form in which a control notifies its
    // parent.
    SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_CFG_TABS, TABDLGN_CHANGING), reinterpret_cast<LPARAM>(tabs));
}

// Selects the Field options line of a field.
bool SelectField(const DialogControl& d, int field) {
    HWND list = d.Item(IDC_CFG_FIELDLIST);
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        if (static_cast<int>(SendMessageA(list, LB_GETITEMDATA, i, 0)) == field) {
            SendMessageA(list, LB_SETCURSEL, i, 0);
            // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so the notice is sent here.
            // Without it the dialog would not learn that another field is selected.
            SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_CFG_FIELDLIST, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
            return true;
        }
    return false;
}

// Configure owns the DialogDriver for one run of the dialog and publishes it in g_driver.
// EditAttributes and SetIndexed add scripts for the nested dialogs to that same driver, so they
// can be used only inside a script passed to Configure.
class DbConfigDialogTest : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        // The map is a global of the file and outlives a test, so answers set by an earlier test
        // are dropped here.
        g_answers.clear();
        CvnMsgSetScript(AnswerBoxes, nullptr);
    }
    // The dialog run from the menu on the active card, with a script.
    // One driver scripts the dialog and the dialogs it opens.
    void Configure(const std::function<void(DialogControl&)>& script, int close = IDOK) {
        DialogDriver driver;
        g_driver = &driver;
        // The lambda holds the script and the closing button by reference. That works because it
        // runs while Command is still executing, before Configure returns.
        driver.Expect(kConfigCaption, [&](DialogControl& d) {
            script(d);
            d.Click(close);
        });
        Command(CMD_DB_CONFIG);
        // No script left over proves that the dialog, and each nested one announced, really came
        // up. The unexpected count proves that no other dialog did.
        EXPECT_EQ(driver.PendingScripts(), 0u);
        EXPECT_EQ(driver.UnexpectedCount(), 0u);
        // The driver ends with this call, so the pointer to it must not stay behind.
        g_driver = nullptr;
    }
    // In the field attribute dialog of a field: what the script does there.
    static void EditAttributes(const DialogControl& d, int field, const std::function<void(DialogControl&)>& script) {
        ShowPage(d, kPageFields);
        // A failed ASSERT leaves only this function. The calling script goes on and the
        // configuration dialog is still closed, so the test does not hang in it.
        ASSERT_TRUE(SelectField(d, field));
        // The script has to be registered before the button is clicked: the click runs the nested
        // dialog to its end before it returns.
        g_driver->Expect(kAttributesCaption, [&](DialogControl& a) {
            script(a);
            a.Click(IDOK);
        });
        d.Click(IDC_CFG_ATTRIBUTES);
        // Checked at once, because a script still pending here means the attributes button opened
        // nothing for this field.
        EXPECT_EQ(g_driver->PendingScripts(), 0u);
    }
    static void SetIndexed(DialogControl& d, int field, bool on) {
        EditAttributes(d, field, [on](DialogControl& a) {
            ASSERT_TRUE(IsWindowEnabled(a.Item(IDC_FA_INDEXED)));
            // The click lets the dialog see the change as a user's. If it also toggles the box,
            // the second SetCheck puts it back: for on = true the box goes from set to clear and
            // is set again before OK.
            a.SetCheck(IDC_FA_INDEXED, on);
            a.Click(IDC_FA_INDEXED);
            a.SetCheck(IDC_FA_INDEXED, on);
        });
    }
    // The buffer is cleared before the search. The result is the record number, which a test
    // compares with the numbers kept in w_.records.
    uint32_t Find(HDB db, const char* key, int index) {
        auto r = std::make_unique<cvndb::RecordImage>();
        CLEAR_RECORDBUFFER(r.get());
        return FIND_RECORD(db, r.get(), key, index);
    }
    static int ModifyEvents(Peer& peer, uint32_t record) {
        int n = 0;
        // Each event is raw bytes whose kind is a 16-bit word at HistoryHead::kKind. The
        // comparison yields 0 or 1, so the sum is the number of modifications logged for the
        // record.
        for (const auto& e : peer.Events(record))
            n += codec::get_u16(e.data(), cvndb::HistoryHead::kKind) == kHistoryModify;
        return n;
    }
    // Static so that the static helpers can reach it; null except while Configure runs.
    static inline DialogDriver* g_driver = nullptr;
};

TEST_F(DbConfigDialogTest, AFieldsNameAndHelpLineReachASecondCard) {
    Start();
    // The card opened last is the active one, and the menu command works on that one. The second
    // card therefore shows how a change made through the first arrives elsewhere.
    HWND second = OpenAt(base_, 0, 0);
    HWND first = OpenAt(base_, 1, 0);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(Active(), first);
    // The handle is kept to prove further down that this card was given a new one.
    HDB secondBefore = CardGetDatabase(second);
    Configure([](DialogControl& d) {
        EditAttributes(d, 4, [](DialogControl& a) {
            a.SetText(IDC_FA_NAME, "Region");
            a.SetText(IDC_FA_HELPLINE, "Sales region of the company");
        });
        // The list line follows the new name.
        HWND list = d.Item(IDC_CFG_FIELDLIST);
        // LB_GETTEXT takes no buffer size, so the array must be longer than the text of the line.
        // Lines count from 1: field 4 is shown as "5:", a tab and its name.
        char line[64] = "";
        SendMessageA(list, LB_GETTEXT, SendMessageA(list, LB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(line));
        EXPECT_STREQ(line, "5:\tRegion");
    });
    // Each header is locked only for the comparison and unlocked before the next card is looked
    // at.
    for (HWND card : {first, second}) {
        ASSERT_TRUE(IsWindow(card));
        const cvndb::DbHeader* h = CardLockHeader(card);
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(h->config.fields[4].name, "Region");
        EXPECT_STREQ(h->config.fields[4].help, "Sales region of the company");
        CardUnlockHeader(card);
    }
    EXPECT_NE(CardGetDatabase(second), secondBefore);  // reopened by WM_USER+104
    // Peer opens the set through a handle of its own, so the name is read from what was stored and
    // not from a card's memory.
    Peer peer(Set(base_));
    ASSERT_NE(peer.db, nullptr);
    EXPECT_STREQ(LOCK_DBHEADER(peer.db)->config.fields[4].name, "Region");
    // After its reopening the second card still shows the record it stood on.
    EXPECT_EQ(Field(second, 0), "Harbour Print");
    EXPECT_EQ(Boxes(kReorganiseIndexesQuestion), 0);  // no index changed
}

TEST_F(DbConfigDialogTest, SwitchingAnIndexOnAndOffRebuildsOnlyThatIndex) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    // The walk by name is the baseline: neither rebuild below may change its order. The index
    // under test starts empty, so entries found in it later come from the switch.
    const std::vector<uint32_t> byName = IndexWalk(CardGetDatabase(card), 0);
    ASSERT_EQ(byName.size(), 4u);
    ASSERT_TRUE(IndexWalk(CardGetDatabase(card), kFieldIndex).empty());

    Configure([](DialogControl& d) { SetIndexed(d, kIndexedField, true); });
    // The question is not listed in g_answers, so it is answered with OK and the rebuild goes
    // ahead.
    EXPECT_EQ(Boxes(kReorganiseIndexesQuestion), 1);
    // The handle is fetched again after each run, since storing the configuration reopens the
    // database and a handle taken earlier is out of date.
    HDB db = CardGetDatabase(card);
    EXPECT_EQ(IndexWalk(db, kFieldIndex).size(), 4u);
    EXPECT_EQ(Find(db, "ACC-Blu", kFieldIndex), w_.records[1]);
    EXPECT_EQ(IndexWalk(db, 0), byName);
    // The neighbouring index, number 5, is still empty: only the index that was switched on has
    // been filled.
    EXPECT_TRUE(IndexWalk(db, kFieldIndex - 1).empty());

    // Without this the box counted in the first run would be counted again and the result below
    // would be 2.
    g_shown.clear();
    Configure([](DialogControl& d) { SetIndexed(d, kIndexedField, false); });
    EXPECT_EQ(Boxes(kReorganiseIndexesQuestion), 1);
    db = CardGetDatabase(card);
    EXPECT_TRUE(IndexWalk(db, kFieldIndex).empty());
    EXPECT_EQ(IndexWalk(db, 0), byName);
}

TEST_F(DbConfigDialogTest, HistoryPageStopsFieldModificationEvents) {
    Start();
    HWND card = OpenAt(base_, 0, 0);
    ASSERT_NE(card, nullptr);
    const uint32_t record = w_.records[0];
    // A field change as an accepted edit logs it.
    auto change = [&](const char* text) {
        CardRecordBuffer* b = CardLockRecord(card);
        ASSERT_NE(b, nullptr);
        // The old content goes into the spare record before field 1 is overwritten. In the other
        // order both records would be alike and there would be no change to log.
        COPY_RECORDBUFFER(&b->spareRecord, &b->record);
        PUT_RECORDFIELD(&b->record, 1, text);
        CardUnlockRecord(card);
        HistoryLogFieldChanges(card, static_cast<int32_t>(record));
    };
    Peer peer(Set(base_));
    change("First change");
    const int before = ModifyEvents(peer, record);
    // One change has given one event, which shows that logging works before it is switched off.
    // Otherwise the unchanged count at the end would prove nothing.
    ASSERT_EQ(before, 1);

    Configure([](DialogControl& d) {
        ShowPage(d, kPageHistory);
        EXPECT_TRUE(d.IsChecked(IDC_CFG_HIST_FIRST + 1));
        d.SetCheck(IDC_CFG_HIST_FIRST + 1, false);
    });
    const cvndb::DbHeader* h = CardLockHeader(card);
    ASSERT_NE(h, nullptr);
    // The mask is the reverse of the boxes: a ticked box logs, and clearing box n sets bit n. Box
    // 1 cleared gives 1 << 1 = 0x0002.
    EXPECT_EQ(h->config.history_mask & 0x0002, 0x0002);
    CardUnlockHeader(card);
    change("Second change");
    EXPECT_EQ(ModifyEvents(peer, record), before);
}

TEST_F(DbConfigDialogTest, OkAfterEveryPageKeepsTheHeaderOutsideTheEdits) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    // A copy of the whole header is taken under the lock, because the one in the card changes when
    // the dialog stores.
    auto before = std::make_unique<cvndb::DbHeader>(*CardLockHeader(card));
    CardUnlockHeader(card);
    Configure([](DialogControl& d) {
        // Visiting all eight pages, 0 to 7, makes each one load its controls and hand them back
        // without an edit. A page that does not return exactly what it was given shows up in the
        // comparisons below.
        for (int page = 0; page < 8; ++page) ShowPage(d, page);
        ShowPage(d, 0);
        d.SetText(IDC_CFG_DESCRIPTION, "Edited description");
    });
    Peer peer(Set(base_));
    ASSERT_NE(peer.db, nullptr);
    auto after = std::make_unique<cvndb::DbHeader>(*LOCK_DBHEADER(peer.db));
    EXPECT_STREQ(after->description, "Edited description");
    // The Action page marks its options saved; nothing else moved.
    const auto* key = before->config.fields[37].extra;
    EXPECT_EQ(codec::get_u16(after->config.fields[37].extra, 12), 1);
    // The one expected difference is put back to its old value, so the whole configuration can be
    // compared in one step. The description lies outside config and does not disturb the
    // comparison.
    codec::put_u16(after->config.fields[37].extra, 12, codec::get_u16(key, 12));
    EXPECT_EQ(std::memcmp(&after->config, &before->config, sizeof after->config), 0);
    EXPECT_EQ(std::memcmp(after->engine0, before->engine0, sizeof after->engine0), 0);
    EXPECT_STREQ(after->password, before->password);
    EXPECT_STREQ(after->restricted, before->restricted);
}

TEST_F(DbConfigDialogTest, CancelWritesNothing) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    // The file's bytes and the card's handle are taken before the dialog, since both must be the
    // same afterwards.
    const std::vector<char> set = Bytes(Set(base_));
    HDB db = CardGetDatabase(card);
    Configure(
        [](DialogControl& d) {
            d.SetText(IDC_CFG_DESCRIPTION, "Not kept");
            d.SetCheck(IDC_CFG_READONLY, true);
            // The nested dialog is closed with OK, yet the edit must go no further than the outer
            // dialog's working copy, which Cancel discards.
            EditAttributes(d, 4, [](DialogControl& a) { a.SetText(IDC_FA_NAME, "Not kept"); });
            SetIndexed(d, kIndexedField, true);
            ShowPage(d, kPageHistory);
            d.SetCheck(IDC_CFG_HIST_FIRST, false);
        },
        IDCANCEL);
    EXPECT_EQ(Bytes(Set(base_)), set);
    EXPECT_EQ(CardGetDatabase(card), db);  // not reopened
    const cvndb::DbHeader* h = CardLockHeader(card);
    EXPECT_STRNE(h->config.fields[4].name, "Not kept");
    CardUnlockHeader(card);
    // No box at all: the changed index raises the reorganise question only when the configuration
    // is stored, not on Cancel.
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(DbConfigDialogTest, HistoryTabGreyedBelowVersionTwoAndTheQuestionKeepsTheLevel) {
    // One row is one database of its own. The row with level 1 and Yes is the one that ends at a
    // higher level, 2; No leaves the level at 0 or 1, and at level 2 the question is not asked.
    struct Case {
        int level;
        bool historyReachable;
        int answer;  // to the version question, ticking the conversion
        int levelAfter;
        int listed;  // Field options lines; the Special page lists all 75 at every level
    };
    Start();
    int row = 0;
    for (const Case c : {Case{0, false, IDNO, 0, 37}, Case{1, false, IDNO, 1, 75}, Case{1, false, IDYES, 2, 75},
                         Case{2, true, IDOK, 2, 75}}) {
        SCOPED_TRACE(row);
        // Named after the row and not the level, because two rows use level 1 and each needs an
        // unconverted database.
        const std::string base = Data() + "\\LEVEL" + std::to_string(row++);
        ASSERT_TRUE(cardtest::WriteTestDatabase(base, cardtest::FourCompanies(), &w_, c.level));
        g_answers[kVersionQuestion] = c.answer;
        g_shown.clear();
        ASSERT_NE(Open(base), nullptr);
        Configure([&](DialogControl& d) {
            HWND tabs = d.Item(IDC_CFG_TABS);
            ShowPage(d, kPageAction);
            // From page 6 the right arrow moves to page 7 only if that tab can be chosen. Below
            // level 2 the selection must end up somewhere else.
            SendMessageA(tabs, WM_KEYDOWN, VK_RIGHT, 0);
            EXPECT_EQ(SendMessageA(tabs, TABDLG_GETSEL, 0, 0) == kPageHistory, c.historyReachable);
            ShowPage(d, kPageFields);
            EXPECT_EQ(SendMessageA(d.Item(IDC_CFG_FIELDLIST), LB_GETCOUNT, 0, 0), c.listed);
            ShowPage(d, kPageSpecial);
            // The combo box holds one entry more than the 75 fields, whereas the number of lines
            // in Field options varies with the level.
            EXPECT_EQ(SendMessageA(d.Item(IDC_CFG_SPECIAL_FIRST), CB_GETCOUNT, 0, 0), 1 + 75);
            ShowPage(d, 0);
            // Conversion is offered below level 2 only, and read-only needs at least level 1. A
            // level 0 database therefore has the first enabled and the second greyed.
            EXPECT_EQ(IsWindowEnabled(d.Item(IDC_CFG_CONVERT)) != 0, c.level != 2);
            EXPECT_EQ(IsWindowEnabled(d.Item(IDC_CFG_READONLY)) != 0, c.level != 0);
            if (c.level != 2) d.SetCheck(IDC_CFG_CONVERT, true);
        });
        EXPECT_EQ(Boxes(kVersionQuestion), c.level != 2 ? 1 : 0);
        Peer peer(Set(base));
        ASSERT_NE(peer.db, nullptr);
        EXPECT_EQ(LOCK_DBHEADER(peer.db)->config.level, c.levelAfter);
    }
}

TEST_F(DbConfigDialogTest, ANewPasswordIsStoredAndAFailedStoreIsNoChange) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    const std::string set = Set(base_);
    struct Case {
        bool writable;
        const char* entry;
    };
    HANDLE held = INVALID_HANDLE_VALUE;
    // The failing row comes first so that the second one still starts from a database without a
    // password. The two entries scripted below are both for the new password and leave none for a
    // current one.
    for (const Case c : {Case{false, "Secret"}, Case{true, "Secret"}}) {
        SCOPED_TRACE(c.writable);
        g_shown.clear();
        Configure([&](DialogControl& d) {
            // The new password is asked twice under the same caption, so two equal scripts are
            // queued and used one after the other.
            g_driver->Expect(kPasswordCaption, [&](DialogControl& p) {
                p.SetText(CVNINPUT_EDIT, c.entry);
                p.Click(IDOK);
            });
            g_driver->Expect(kPasswordCaption, [&](DialogControl& p) {
                p.SetText(CVNINPUT_EDIT, c.entry);
                p.Click(IDOK);
            });
            d.Click(IDC_CFG_PASSWORD);
            // Nothing is stored yet, so nothing is said to be changed.
            EXPECT_EQ(Boxes(kPasswordChanged), 0);
            // Another program holding the set file keeps it from being replaced.
            if (!c.writable)
                held = CreateFileA(set.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        });
        // Released before Peer opens the same file below, and reset so that the next row does not
        // close the handle a second time.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
        EXPECT_EQ(Boxes(kPasswordChanged), c.writable ? 1 : 0);
        EXPECT_EQ(Boxes(kNotStored), c.writable ? 0 : 1);
        Peer peer(set);
        ASSERT_NE(peer.db, nullptr);
        // A new opening asks for the password that was stored.
        EXPECT_EQ(CHECK_DBPASSWORD(peer.db, "secret"), cvndb::kDbFullAccess);
        // A database without a password grants any entry, so "other" is refused only once the
        // store has succeeded.
        EXPECT_EQ(CHECK_DBPASSWORD(peer.db, "other"), c.writable ? cvndb::kDbRefused : cvndb::kDbFullAccess);
        const cvndb::DbHeader* h = CardLockHeader(card);
        ASSERT_NE(h, nullptr);
        // "Secret" has 6 letters; after the failed store the length is still 0.
        EXPECT_EQ(h->password_length, c.writable ? 6 : 0);  // the card keeps what is stored
        CardUnlockHeader(card);
    }
}

TEST_F(DbConfigDialogTest, PagesKeepTheirEditsAcrossVisits) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    Configure([](DialogControl& d) {
        ShowPage(d, kPageNotepads);
        d.SetText(IDC_CFG_NP_NAME, "Calls");
        // Choosing another notepad reuses the same name box, so "Calls" must be saved to notepad 0
        // before notepad 2 is shown.
        d.Click(IDC_CFG_NOTEPAD_FIRST + 2);
        d.SetText(IDC_CFG_NP_NAME, "Orders");
        d.SetCheck(IDC_CFG_NP_ONTAB, false);
        ShowPage(d, kPageAddress);
        ASSERT_TRUE(d.SelectString(IDC_CFG_ADDRESS_FIRST + 5, "Office"));  // mail city
        ShowPage(d, kPageHistory);
        d.SetCheck(IDC_CFG_HIST_FIRST + 3, false);
        ShowPage(d, kPageAddress);
        char text[64] = "";
        // Read back after a visit to another page, to see that the choice was kept and loaded
        // again.
        GetWindowTextA(d.Item(IDC_CFG_ADDRESS_FIRST + 5), text, sizeof text);
        EXPECT_STREQ(text, "Office");
        ShowPage(d, kPageNotepads);
        EXPECT_EQ(d.Text(IDC_CFG_NP_NAME), "Orders");  // the notepad shown when it was left
        EXPECT_TRUE(d.IsChecked(IDC_CFG_NOTEPAD_FIRST + 2));
    });
    Peer peer(Set(base_));
    ASSERT_NE(peer.db, nullptr);
    const cvndb::DbHeader* h = LOCK_DBHEADER(peer.db);
    EXPECT_STREQ(h->config.notepads[0].name, "Calls");
    EXPECT_STREQ(h->config.notepads[2].name, "Orders");
    // The flag is the reverse of the box: clearing the tick sets 0x40. The history mask below
    // works likewise, box 3 giving 1 << 3 = 0x0008.
    EXPECT_EQ(h->config.notepads[2].flags & 0x40, 0x40);
    // The special field holds a field number; "Office" is the name of field 8.
    EXPECT_EQ(h->config.special[cvndb::kMailCity], 8);
    EXPECT_EQ(h->config.history_mask & 0x0008, 0x0008);
}

// The tab control lies behind every page and clips its siblings, so its own
// painting never covers the page: when the dialog opens, after the focus
// notice and after a page was chosen.
TEST_F(DbConfigDialogTest, TheTabsLieBehindThePageTheyShow) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    Configure([](DialogControl& d) {
        HWND tabs = d.Item(IDC_CFG_TABS);
        auto behind = [&](const char* when) {
            EXPECT_NE(GetWindowLongA(tabs, GWL_STYLE) & WS_CLIPSIBLINGS, 0) << when;
            // No next window in the order means that the tabs are the lowest of the dialog's
            // controls.
            EXPECT_EQ(GetWindow(tabs, GW_HWNDNEXT), nullptr) << when;
        };
        // The style bit is read instead of calling IsWindowVisible, which would also depend on the
        // parent windows being visible.
        EXPECT_NE(GetWindowLongA(d.Item(IDC_CFG_DESCRIPTION), GWL_STYLE) & WS_VISIBLE, 0);  // the first page, unasked
        behind("opened");
        SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_CFG_TABS, TABDLGN_CHANGED), reinterpret_cast<LPARAM>(tabs));
        behind("focus notice");
        ShowPage(d, kPageFields);
        behind("page chosen");
        EXPECT_NE(GetWindowLongA(d.Item(IDC_CFG_FIELDLIST), GWL_STYLE) & WS_VISIBLE, 0);
    }, IDCANCEL);
}

TEST_F(DbConfigDialogTest, SearchWindowColumnsOfAField) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    Configure([](DialogControl& d) {
        ShowPage(d, kPageFields);
        ASSERT_TRUE(SelectField(d, 0));
        g_driver->Expect("Search window", [](DialogControl& w) {
            EXPECT_EQ(w.Text(IDC_SC_LABEL), "Company name");
            // Column 1 is filled and column 0 then emptied, which leaves a gap in front. The
            // stored columns must keep their places: -1 for none in slot 0, field 8 with length 12
            // in slot 1.
            ASSERT_TRUE(w.SelectString(IDC_SC_FIELD_FIRST + 1, "Office"));
            w.SetText(IDC_SC_WIDTH_FIRST + 1, "12");
            ASSERT_TRUE(w.SelectString(IDC_SC_FIELD_FIRST, "[None]"));
            w.Click(IDOK);
        });
        d.Click(IDC_CFG_SEARCHWINDOW);
    });
    Peer peer(Set(base_));
    ASSERT_NE(peer.db, nullptr);
    const cvndb::SearchSlot* columns = LOCK_DBHEADER(peer.db)->config.search[0];
    EXPECT_EQ(columns[0].field, -1);
    EXPECT_EQ(columns[1].field, 8);
    EXPECT_EQ(columns[1].length, 12);

    // At level 0 a field whose columns are fixed opens no dialog.
    auto block = std::make_unique<DbConfigBlock>();
    block->copy.config.level = 0;
    int fixed = 0;
    while (fixed < kLevelZeroFields && (kFieldMap[fixed].flags & kMapLevel0Options)) ++fixed;
    // The loop stops at the first field without kMapLevel0Options. If all had the flag, the index
    // would reach kLevelZeroFields and there would be nothing to test.
    ASSERT_LT(fixed, kLevelZeroFields);
    DialogDriver driver;
    // The driver has no scripts and serves only to record dialogs; the false result and its empty
    // list together show that none was opened.
    EXPECT_FALSE(DbEditSearchColumns(frame_, block.get(), fixed));
    EXPECT_TRUE(driver.shown().empty());
}

TEST_F(DbConfigDialogTest, RefusedWithoutTheRightOrOnARestrictedCard) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    const RightsWords rights = Program().rights;
    // Each row leaves just one reason to refuse: first the right is missing on an open card, then
    // the right is there but the card is restricted.
    struct Case {
        bool right, restricted;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        // Restored at the start of each row. Otherwise the second row would be refused for the
        // first row's missing right and not for the restriction.
        Program().rights = rights;
        // Clears bit 11 alone, mask 0x0800, and leaves the other rights in the word as they were.
        if (!c.right) Program().rights[0] &= static_cast<uint16_t>(~(1u << 11));
        SetCardWord(card, kSlotRestricted, c.restricted ? 1 : 0);
        DialogDriver driver;
        EXPECT_FALSE(DbConfigureCard(frame_, card));
        EXPECT_TRUE(driver.shown().empty());
    }
    // The rights belong to the program and not to this test, so they are put back before it ends.
    Program().rights = rights;
    SetCardWord(card, kSlotRestricted, 0);
}

}  // namespace
}  // namespace contact

// File New, Copy, Merge and Purge in this process: the new database with
// its password, Cancel at each of its dialogs, the copy and its Cancel, the
// merge of an empty database and the refused merge of a database into
// itself, and the macro functions' answer codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact/card/dbcreate.h"
#include "contact/card/frameutil.h"
#include "contact/card/registry.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/logic/mergepurgedef.h"
#include "platform/cvndb.h"
#include "platform/cvnfile.h"
#include "platform/cvntools.h"

namespace contact {
namespace {

using namespace cardfixture;

// Controls of the file dialogs: the name and the new file's description.
constexpr int kFileName = 1100;
// Filled in by ScriptNew only; the shorter scripts for a new database type the name alone.
constexpr int kFileDescription = 1108;

// Captions by which the driver picks the script for each dialog. Scripts sharing a caption, such
// as the two password entries, are used in the order they were added.
constexpr char kNewTitle[] = "Create new database";
constexpr char kOptions[] = "New database options";
constexpr char kConfigTitle[] = "Select database configuration";
constexpr char kPassword[] = "Database password";
constexpr char kMergeFrom[] = "Select database to merge from";
constexpr char kSameDatabase[] = "Cannot merge the same database, use the purge facility instead.";

DialogDriver::Script Type(const std::string& text) {
    // The text is captured by value, because the script runs long after this function has returned
    // and its argument may be gone.
    return [text](DialogControl& d) {
        d.SetText(CVNINPUT_EDIT, text);
        d.Click(IDOK);
    };
}

// Takes a full path or a bare name. A bare name such as "NEWDB" relies on the database folder that
// StartInData has set.
DialogDriver::Script Pick(const std::string& file) {
    return [file](DialogControl& d) {
        d.SetText(kFileName, file);
        d.Click(IDOK);
    };
}

DialogDriver::Script Cancel() {
    return [](DialogControl& d) { d.Click(IDCANCEL); };
}

class DbFileWin : public CardsFixture {
protected:
    // Where a bare "NEWDB" typed in the dialog must end up, given the folder set by StartInData.
    std::string NewBase() const { return Data() + "\\NEWDB"; }
    void StartInData() {
        // The profile entry has to be written before Start, so that the program finds it when it
        // starts up.
        inst_.SetProfile("Contact Manager", "sDatabasePath", Data() + "\\");
        Start();
    }
    // The names of File New and the options; password: the two entries
    // typed after "Set password..." (none when empty).
    void ScriptNew(DialogDriver& d, const std::string& password) {
        // Scripts are added in the order the dialogs appear. The configuration dialog that follows
        // is left to the caller, which chooses the file to pick.
        d.Expect(kNewTitle, [](DialogControl& c) {
            c.SetText(kFileName, "NEWDB");
            c.SetText(kFileDescription, "Office list");
            c.Click(IDOK);
        });
        d.Expect(kOptions, [password](DialogControl& c) {
            // With 1002 ticked the caller goes on to pick a database's set file. The test of the
            // standard configuration leaves 1001 ticked and picks a SUP file.
            c.SetCheck(1001, false);
            c.SetCheck(1002, true);
            if (!password.empty()) c.Click(115);
            c.Click(IDOK);
        });
        if (!password.empty()) {
            // The new password is typed twice, so two scripts are needed. They answer dialogs
            // opened by the click on 115, before the options dialog gets its OK.
            d.Expect(kPassword, Type(password));
            d.Expect(kPassword, Type(password));
        }
    }
    // A definition by company name kept in a file.
    std::string Definition(uint16_t mode) {
        MergePurgeDefinition def;
        // The mode is set before the defaults are filled in, so that the call can take it into
        // account.
        def.mode = mode;
        MergePurgeDefaultDefinition(&def);
        // One file for each mode, so a test can keep a merge and a purge definition side by side.
        const std::string name = Data() + (mode == kMergePurgePurge ? "\\PURGE.MPD" : "\\MERGE.MPD");
        EXPECT_TRUE(MergePurgeSaveDefinition(def, name, "By name", nullptr));
        return name;
    }
    std::string EmptyDatabase() {
        const std::string base = Data() + "\\EMPTY";
        // A local result is used so that w_ goes on describing the fixture's own database; several
        // tests compare record counts with it afterwards.
        cardtest::Written w;
        EXPECT_TRUE(cardtest::WriteTestDatabase(base, {}, &w));
        return Set(base);
    }
};

TEST_F(DbFileWin, NewDatabaseKeepsItsPasswordUpperCaseAndOpensInItsCard) {
    StartInData();
    const int cards = CardCount(frame_);
    DialogDriver d;
    ScriptNew(d, "se7ret");
    d.Expect(kConfigTitle, Pick(Set(base_)));
    Command(CMD_FILE_NEW);
    // Handles the messages the command has posted before the cards are counted.
    testsupport::PumpMessages();
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(d.UnexpectedCount(), 0u);

    ASSERT_EQ(CardCount(frame_), cards + 1);
    HWND card = Active();
    ASSERT_TRUE(CardIsCardWindow(card));
    // The card gives its file name in lower case, so the expected name is lowered before the
    // comparison.
    EXPECT_EQ(DbGetFileName(card), LowerAscii(Set(NewBase())));
    HDB db = CardGetDatabase(card);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(COUNT_RECORDS(db), 0u);  // the configuration only
    const cvndb::DbHeader* h = LOCK_DBHEADER(db);
    ASSERT_NE(h, nullptr);
    // Typed as "se7ret" and kept as "SE7RET"; the length stays 6.
    EXPECT_STREQ(h->password, "SE7RET");
    EXPECT_EQ(h->password_length, 6);
    // strnlen stops at the end of the array, because a description that fills it may have no
    // terminating zero.
    EXPECT_EQ(std::string(h->description, strnlen(h->description, sizeof h->description)), "Office list");
    EXPECT_EQ(h->config.level, 1);
    UNLOCK_DBHEADER(db);
    // The program is stopped before the file is opened directly, so the password is checked
    // against what is on disk.
    Stop();

    HDB again = OPEN_DB(Set(NewBase()).c_str());
    ASSERT_NE(again, nullptr);
    for (const char* entry : {"se7ret", "SE7RET", "Se7Ret"})
        EXPECT_EQ(CHECK_DBPASSWORD(again, entry), cvndb::kDbFullAccess) << entry;
    // The refusal shows that the three accepted entries passed because of the password and not
    // because the database is open to anyone.
    EXPECT_EQ(CHECK_DBPASSWORD(again, "other"), cvndb::kDbRefused);
    CLOSE_DB(again);
}

// A standard configuration (a set file kept as SUP) with a description
// typed longer than 40 characters and no password.
TEST_F(DbFileWin, NewDatabaseFromAStandardConfigurationCutsTheDescription) {
    const std::string folder = Data() + "\\SETUPS";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(Set(base_).c_str(), (folder + "\\OFFICE.SUP").c_str(), FALSE));
    // Like the database folder, this has to be in the profile before the program starts.
    inst_.SetProfile("Contact Manager", "sSUPPath", folder + "\\");
    StartInData();
    // 46 characters. The first 40 end in "that r", so the cut falls inside the word "runs" and no
    // word boundary is looked for.
    const std::string typed = "A description of the new database that runs on";
    DialogDriver d;
    d.Expect(kNewTitle, Pick("NEWDB"));
    d.Expect(kOptions, [typed](DialogControl& c) {
        // These are the settings the dialog opens with. They are left alone here, and the SUP file
        // picked next fits them.
        EXPECT_TRUE(c.IsChecked(1001));
        EXPECT_FALSE(c.IsChecked(1002));
        c.SetText(152, typed);
        c.Click(IDOK);
    });
    d.Expect(kConfigTitle, Pick(folder + "\\OFFICE.SUP"));
    Command(CMD_FILE_NEW);
    testsupport::PumpMessages();
    EXPECT_EQ(d.PendingScripts(), 0u);
    // The active window is tested first: if no card was opened, the null makes the ASSERT below
    // fail instead of asking some other window for a database.
    HDB db = CardIsCardWindow(Active()) ? CardGetDatabase(Active()) : nullptr;
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(COUNT_RECORDS(db), 0u);
    const cvndb::DbHeader* h = LOCK_DBHEADER(db);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(h->description, strnlen(h->description, sizeof h->description)), typed.substr(0, 40));
    EXPECT_EQ(h->password_length, 0);
    UNLOCK_DBHEADER(db);
}

// Cancel at each dialog of File New: nothing is made, no card opens.
TEST_F(DbFileWin, CancelAtAnyDialogCreatesNothing) {
    StartInData();
    const int cards = CardCount(frame_);
    // The number decides how far the sequence goes: with 1, the name is accepted and the options
    // dialog is cancelled; with 2, the Cancel falls on the configuration dialog.
    struct Case {
        const char* what;
        int dialogs;  // dialogs answered before the Cancel
    } cases[] = {{"name", 0}, {"options", 1}, {"configuration", 2}};
    for (const Case& c : cases) {
        DialogDriver d;
        if (c.dialogs == 0) {
            d.Expect(kNewTitle, Cancel());
        } else {
            d.Expect(kNewTitle, [](DialogControl& x) {
                x.SetText(kFileName, "NEWDB");
                x.Click(IDOK);
            });
            d.Expect(kOptions, c.dialogs == 1 ? Cancel() : [](DialogControl& x) { x.Click(IDOK); });
            // Added for the last case only. After a Cancel at the options this dialog does not
            // appear, and the script would be left pending.
            if (c.dialogs == 2) d.Expect(kConfigTitle, Cancel());
        }
        Command(CMD_FILE_NEW);
        testsupport::PumpMessages();
        EXPECT_EQ(d.PendingScripts(), 0u) << c.what;
        // Checked after each case, so a file left behind is reported under the dialog that was
        // cancelled.
        EXPECT_FALSE(FILEEXISTS(Set(NewBase()).c_str())) << c.what;
        EXPECT_EQ(CardCount(frame_), cards) << c.what;
    }
}

// The password sequence on a slot: the typed entries (null: Cancel), the
// answer to the removal question, and what the slot holds after.
int g_answer = IDOK;
int CALLBACK Answer(const CvnMsgShown* shown, void* data) {
    RecordBoxes(shown, data);
    // Beeps reach the same callback as boxes. They are recorded too but answered with OK, so that
    // g_answer applies to the questions alone.
    return shown->kind == CVNMSG_BEEP ? IDOK : g_answer;
}

TEST_F(DbFileWin, PasswordSequence) {
    Start();
    // In the mismatch row "abc" and "abd" differ, which gives one box and one beep, and then "xy"
    // twice is stored as "XY". In the last row "Old" is accepted, the empty entry raises the
    // question, No leads back to the entry, and "neu" twice gives "NEU".
    struct Case {
        const char* what;
        const char* before;
        std::vector<const char*> typed;
        int answer;
        bool changed;
        const char* after;
        int wrongBoxes;
    } cases[] = {
        {"lower case stored upper", "", {"abc", "ABC"}, IDOK, true, "ABC", 0},
        {"empty on an empty slot", "", {""}, IDOK, false, "", 0},
        {"cancel at the first entry", "", {nullptr}, IDOK, false, "", 0},
        {"cancel at the second entry", "", {"abc", nullptr}, IDOK, false, "", 0},
        {"mismatch asks again", "", {"abc", "abd", "xy", "xy"}, IDOK, true, "XY", 1},
        {"wrong current password", "OLD", {"new"}, IDOK, false, "OLD", 1},
        {"removed after Yes", "OLD", {"old", ""}, IDYES, true, "", 0},
        {"No asks again", "OLD", {"Old", "", "neu", "neu"}, IDNO, true, "NEU", 0},
    };
    for (const Case& c : cases) {
        g_answer = c.answer;
        // Set for the whole table; RecordBoxes is put back after the loop.
        CvnMsgSetScript(Answer, nullptr);
        g_shown.clear();
        PasswordSlot slot = {};
        lstrcpynA(slot.text, c.before, sizeof slot.text);
        // The slot keeps text and length separately, so both have to be filled to describe a valid
        // starting password.
        slot.length = static_cast<uint16_t>(lstrlenA(slot.text));
        DialogDriver d;
        // One script for each dialog the row expects. Too many prompts or too few show up in the
        // pending count or in the result.
        for (const char* t : c.typed) d.Expect(kPassword, t ? Type(t) : Cancel());
        EXPECT_EQ(DbSetPassword(frame_, &slot, false), c.changed) << c.what;
        EXPECT_EQ(d.PendingScripts(), 0u) << c.what;
        EXPECT_STREQ(slot.text, c.after) << c.what;
        // The length must follow the text, also back to 0 when the password is removed.
        EXPECT_EQ(slot.length, lstrlenA(c.after)) << c.what;
        EXPECT_EQ(Boxes("Incorrect entry. Password NOT changed."), c.wrongBoxes) << c.what;
        EXPECT_EQ(Beeps(), c.wrongBoxes) << c.what;
    }
    CvnMsgSetScript(RecordBoxes, nullptr);
}

// Cancel pressed in the progress window before the copy's first progress
// call: the copy stops there, leaves nothing and is reported as not done.
HHOOK g_hook = nullptr;
LRESULT CALLBACK CancelStatusWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        // The class may be an atom instead of a string, so IS_INTRESOURCE is asked before the name
        // is compared. The message is posted and not sent: the window is still being created and
        // takes it from the queue later.
        const CBT_CREATEWNDA* c = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
        if (c->lpcs && !IS_INTRESOURCE(c->lpcs->lpszClass) &&
            lstrcmpiA(c->lpcs->lpszClass, "CvnToolsStatusWindow") == 0)
            PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDCANCEL, 0);
    }
    // Passed on in every case, so that creation goes ahead and other hooks get their turn.
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

TEST_F(DbFileWin, CopyAndCopyCancelled) {
    Start();
    const std::string copy = Data() + "\\COPY";
    // An undisturbed copy first, with its records counted through a separate opening, to show that
    // the later failure comes from the Cancel alone.
    EXPECT_TRUE(DbCopyDatabase(frame_, Set(base_).c_str(), Set(copy).c_str(), 0));
    HDB db = OPEN_DB(Set(copy).c_str());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(COUNT_RECORDS(db), w_.records.size());
    CLOSE_DB(db);

    const std::string cancelled = Data() + "\\CANCELLED";
    // A hook on this thread only, which is why no module handle is needed.
    g_hook = SetWindowsHookExA(WH_CBT, CancelStatusWindows, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    EXPECT_FALSE(DbCopyDatabase(frame_, Set(base_).c_str(), Set(cancelled).c_str(), 0));
    // Removed at once, since otherwise the progress window opened further down would be cancelled
    // as well.
    UnhookWindowsHookEx(g_hook);
    EXPECT_FALSE(DB_EXISTS(Set(cancelled).c_str()));
    EXPECT_FALSE(FILEEXISTS(Set(cancelled).c_str()));
    // The cancelled copy must also clean up after itself: the frame takes input again and its
    // progress window is gone.
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(ProgressWindowOf(frame_), nullptr);

    // The callback itself: the bar in per cent, then 0 once Cancel was pressed.
    ASSERT_NE(ProgressOpen(frame_, TRUE), nullptr);
    HWND status = ProgressWindowOf(frame_);
    // 50 of 200 is 25 per cent, read back from the bar below. The return value 1 lets the copy
    // continue.
    EXPECT_EQ(COPYDBCALLBACK(200, 50, frame_), 1);
    EXPECT_EQ(SendMessageA(status, CVNSTATUS_GETSCALE, 0, 0), 25);
    // A total of 0 must be accepted without a division by it, and it does not stop the copy.
    EXPECT_EQ(COPYDBCALLBACK(0, 0, frame_), 1);
    SendMessageA(status, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(COPYDBCALLBACK(200, 100, frame_), 0);
    ProgressClose(frame_);
}

// File > Copy asks for the source and the new name; Cancel at either
// copies nothing.
TEST_F(DbFileWin, FileCopyAsksSourceAndDestination) {
    StartInData();
    // The order matters: all rows look for the same file, so the row that really makes it has to
    // come last.
    struct Case {
        const char* what;
        bool pickSource, nameCopy;
        bool copied;
    } cases[] = {{"source cancelled", false, false, false},
                 {"name cancelled", true, false, false},
                 {"copied", true, true, true}};
    for (const Case& c : cases) {
        DialogDriver d;
        d.Expect("Select database to copy", c.pickSource ? Pick(Set(base_)) : Cancel());
        // The second dialog follows only a chosen source; scripted without one, it would stay
        // pending.
        if (c.pickSource) d.Expect("Copy to new database", c.nameCopy ? Pick("MENUCOPY") : Cancel());
        Command(CMD_FILE_COPY);
        testsupport::PumpMessages();
        EXPECT_EQ(d.PendingScripts(), 0u) << c.what;
        EXPECT_EQ(DB_EXISTS(Set(Data() + "\\MENUCOPY").c_str()) != 0, c.copied) << c.what;
    }
}

TEST_F(DbFileWin, MergingAnEmptyDatabaseReportsNothingInserted) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    const std::string empty = EmptyDatabase();
    // The answer 0 means that the merge ran to its end, even though there was nothing to insert.
    EXPECT_EQ(DbMergeFromFile(frame_, card, empty.c_str(), Definition(kMergePurgeMerge).c_str(), true), 0);
    EXPECT_EQ(Boxes("Merge finished. 0 records inserted, 0 duplicate records found."), 1);
    EXPECT_EQ(COUNT_RECORDS(CardGetDatabase(card)), w_.records.size());
}

// Cancel in the progress window noticed between records: the walk ends as
// done, the record before it stays merged and the report counts it.
TEST_F(DbFileWin, MergeCancelledBetweenRecordsKeepsWhatWasMerged) {
    Start();
    // Here the empty database is the target, so each record counted at the end was brought in by
    // the merge.
    EmptyDatabase();
    HWND card = Open(Data() + "\\EMPTY");
    ASSERT_NE(card, nullptr);
    const std::string definition = Definition(kMergePurgeMerge);
    g_shown.clear();
    g_hook = SetWindowsHookExA(WH_CBT, CancelStatusWindows, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    // The Cancel does not make the merge fail: the answer is still 0, with one record in and the
    // report saying so.
    EXPECT_EQ(DbMergeFromFile(frame_, card, Set(base_).c_str(), definition.c_str(), true), 0);
    UnhookWindowsHookEx(g_hook);
    EXPECT_EQ(COUNT_RECORDS(CardGetDatabase(card)), 1u);
    EXPECT_EQ(Boxes("Merge finished. 1 records inserted, 0 duplicate records found."), 1);
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

// The source's password is asked; Cancel or a wrong entry fails the merge
// before the walk.
TEST_F(DbFileWin, MergeAsksTheSourcesPassword) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    const std::string locked = Set(Data() + "\\LOCKED");
    // Made with the password "KEY" and the configuration of the test database but no records, so a
    // granted merge reports 0 inserted.
    HDB made = CREATE_DB(locked.c_str(), "KEY", "Locked", Set(base_).c_str(), 1, 0);
    ASSERT_NE(made, nullptr);
    CLOSE_DB(made);
    const std::string definition = Definition(kMergePurgeMerge);
    // In the second row "lock" is refused and the prompt comes again, so the Cancel is what ends
    // it. Both failures answer 1 and show no report.
    struct Case {
        const char* what;
        std::vector<const char*> typed;  // null: Cancel
        int result;
        int reports;
    } cases[] = {
        {"cancelled", {nullptr}, 1, 0},
        {"wrong, then cancelled", {"lock", nullptr}, 1, 0},
        {"granted in lower case", {"key"}, 0, 1},
    };
    for (const Case& c : cases) {
        g_shown.clear();
        DialogDriver d;
        for (const char* t : c.typed) d.Expect(kPassword, t ? Type(t) : Cancel());
        EXPECT_EQ(DbMergeFromFile(frame_, card, locked.c_str(), definition.c_str(), true), c.result) << c.what;
        EXPECT_EQ(d.PendingScripts(), 0u) << c.what;
        EXPECT_EQ(Boxes("Merge finished. 0 records inserted, 0 duplicate records found."), c.reports) << c.what;
    }
}

// The card's own database is refused with the notice and the selection is
// offered again, after a given name and after a picked one.
TEST_F(DbFileWin, MergingADatabaseIntoItselfIsRefusedAndAskedAgain) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    const std::string definition = Definition(kMergePurgeMerge);
    DialogDriver d;
    // The given name is refused first, then the same database picked here, and the Cancel ends the
    // merge with 2. That makes two notices and two beeps for one call.
    d.Expect(kMergeFrom, Pick(Set(base_)));
    d.Expect(kMergeFrom, Cancel());
    EXPECT_EQ(DbMergeFromFile(frame_, card, Set(base_).c_str(), definition.c_str(), true), 2);
    EXPECT_EQ(d.PendingScripts(), 0u);
    EXPECT_EQ(Boxes(kSameDatabase), 2);
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(COUNT_RECORDS(CardGetDatabase(card)), w_.records.size());

    // A pick of another database after the refusal merges it.
    g_shown.clear();
    const std::string empty = EmptyDatabase();
    d.Expect(kMergeFrom, Pick(empty));
    // The card's own name is passed in lower case and must still be recognised, which the single
    // notice below confirms. The picked database is then merged, so the answer is 0.
    EXPECT_EQ(DbMergeFromFile(frame_, card, LowerAscii(Set(base_)).c_str(), definition.c_str(), true), 0);
    EXPECT_EQ(Boxes(kSameDatabase), 1);
    EXPECT_EQ(Boxes("Merge finished. 0 records inserted, 0 duplicate records found."), 1);
}

TEST_F(DbFileWin, MacroFunctionsAnswerCodes) {
    Start();
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    const std::string empty = EmptyDatabase(), merge = Definition(kMergePurgeMerge);
    // Builds the call as a macro would make it and returns the worker's code. The texts follow the
    // card argument, if the function takes one.
    auto run = [&](uint16_t number, std::vector<std::string> texts) {
        const CardMacroFunction* f = FindDbFileMacroFunction(number);
        // An EXPECT with a return of -1 stands here because ASSERT can be used only where the
        // function returns nothing. No expected code is -1, so the row fails as well.
        EXPECT_NE(f, nullptr) << number;
        if (!f) return -1;
        MacroCall call;
        call.frame = frame_;
        call.card = card;
        // A format starting with 'c' wants a card as its first argument, ahead of the texts.
        if (f->format[0] == 'c') {
            MacroValue v;
            v.present = true;
            v.card = card;
            call.args.push_back(v);
        }
        for (const std::string& t : texts) {
            MacroValue v;
            v.present = true;
            v.text = t;
            call.args.push_back(v);
        }
        return static_cast<int>(f->worker(call).code);
    };
    // The codes told apart here are 0 for done, 2 for a missing file and 6 for a choice the user
    // cancelled.
    struct Case {
        const char* what;
        uint16_t number;
        std::vector<std::string> texts;
        int code;
    } cases[] = {
        {"copy", 1005, {Set(base_), Data() + "\\MCOPY"}, 0},
        {"copy of a missing database", 1005, {Data() + "\\NONE.CVN", Data() + "\\MCOPY2"}, 2},
        {"merge", 1006, {empty, merge}, 0},
        {"merge without its definition file", 1006, {empty, Data() + "\\NONE.MPD"}, 2},
        {"merge of a missing database", 1006, {Data() + "\\NONE.CVN", merge}, 2},
        {"merge of the card's own, the choice cancelled", 1006, {Set(base_), merge}, 6},
        {"purge", 1009, {Definition(kMergePurgePurge)}, 0},
        {"purge without its definition file", 1009, {Data() + "\\NONE.MPD"}, 2},
    };
    {
        // It has no scripts and stays alive for the whole table. The merge into itself offers the
        // selection again, and that dialog has to be ended for the row to return 6.
        DialogDriver cancelsEveryDialog;
        for (const Case& c : cases) EXPECT_EQ(run(c.number, c.texts), c.code) << c.what;
    }
    // Looked up by the bare name the macro was given, without the ending that Set adds elsewhere.
    EXPECT_TRUE(DB_EXISTS((Data() + "\\MCOPY").c_str()));

    // Without the right to the database tools both are refused as failed.
    g_shown.clear();
    const RightsWords rights = Program().rights;
    // The same bit 11 without which the configuration dialog is refused. The files named below
    // exist, so the code 2 comes from the missing right.
    Program().rights[0] &= static_cast<uint16_t>(~(1u << 11));
    EXPECT_EQ(run(1006, {empty, merge}), 2);
    EXPECT_EQ(run(1009, {Definition(kMergePurgePurge)}), 2);
    Program().rights = rights;
    // The refusal is told by the code alone, with no box and no beep, so a running macro is not
    // held up.
    EXPECT_TRUE(g_shown.empty());
    // A number outside this set of functions gives null, which is the case the lambda above guards
    // against.
    EXPECT_EQ(FindDbFileMacroFunction(1007), nullptr);
}

}  // namespace
}  // namespace contact

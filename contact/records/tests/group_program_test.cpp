// ZCONTACT.EXE on the sample installation: a record's keywords over DDE
// (AddKeyword and the keyword query) with their history, and the group
// operations started from the menu over a selection set beforehand,
// checked record by record in the database.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/resource.h"
#include "contact/records/groupres.h"
#include "platform/cvndb.h"
#include "contact/records/tests/sampleprogram.h"
#include "testsupport/ddeclient.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using recordstest::Count;
using recordstest::ReadAll;
using recordstest::Sample;

using testsupport::Bytes;
using testsupport::ProgramDir;
using Block = testsupport::TalkBlock;

// Compares whole strings and minds case, so callers pass capitals: the program stores "prospect"
// as "PROSPECT". A longer keyword that merely contains the text is no match, which the GROUPED and
// REGROUPED checks rely on.
bool Has(const std::vector<std::string>& v, const std::string& x) {
    for (const std::string& s : v)
        if (s == x) return true;
    return false;
}

// The test's own form of the criteria RecSelField(1,Ca,Cz) sent over DDE; the two must pick the
// same records of the sample. Group edit appends to the company name, so its first letter and with
// it this answer stay the same afterwards.
bool InSelection(const Sample& s) { return !s.company.empty() && s.company[0] == 'C'; }

class GroupProgram : public recordstest::SampleProgram {
protected:
    // Presses a button and waits until the window is gone, so a later search for the same caption
    // cannot find the old dialog. A failed ASSERT leaves this helper alone; the calling test goes
    // on.
    void Confirm(const char* caption, int id) {
        HWND d = Dialog(caption);
        ASSERT_NE(d, nullptr) << caption;
        Press(d, id);
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(d); }));
    }
    // A menu command whose selection dialog takes the criteria set before.
    void Menu(UINT command, const char* selectionTitle) {
        ASSERT_TRUE(testsupport::WaitFor([&] { return IsWindowEnabled(frame_) != FALSE; }));  // the last one ended
        // Posted rather than sent: the call returns at once and this thread is free to answer the
        // dialog the command brings up.
        PostMessageA(frame_, WM_COMMAND, command, 0);
        Confirm(selectionTitle, IDOK);
    }
    // Answers one keyword prompt through its edit control 102. Changing a keyword takes two calls
    // in a row, one for the old text and one for the new.
    void Pick(const char* title, const char* keyword) {
        HWND d = Dialog(title);
        ASSERT_NE(d, nullptr) << title;
        SetDlgItemTextA(d, 102, keyword);
        Press(d, IDOK);
        ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(d); }));
    }
};

TEST_F(GroupProgram, AddKeywordOverDdeOnceWithItsEventAndTheKeywordQuery) {
    EXPECT_EQ(Execute("[AddKeyword(prospect)]"), 0);
    std::map<uint32_t, Sample> after = ReadAll(base_);
    uint32_t record = 0;
    // The command names no record, so the whole database is searched for the one that took the
    // keyword. Record 0 stands for none found yet; a second hit trips the expectation inside the
    // loop.
    for (const auto& [r, s] : after)
        if (Has(s.keywords, "PROSPECT")) {
            EXPECT_EQ(record, 0u) << "one record only";
            record = r;
        }
    ASSERT_NE(record, 0u);
    EXPECT_EQ(Count(after[record].events, "2:Added: 'PROSPECT'"), 1);

    // Again: the record has it; the command fails (the string stops there:
    // the keyword after it is not added) and writes nothing.
    Execute("[AddKeyword(Prospect)][AddKeyword(after)]");
    std::map<uint32_t, Sample> again = ReadAll(base_);
    EXPECT_EQ(Count(again[record].keywords, "PROSPECT"), 1);
    // The full history is compared, so the refused second add may not leave an event of any kind.
    EXPECT_EQ(again[record].events, after[record].events);
    EXPECT_FALSE(Has(again[record].keywords, "AFTER"));

    // 1134 on the card of the call: 8 with the keyword, 16 without.
    auto has = [](uint16_t id, const std::string& text) {
        // The length sent for the text is one more than its characters, 9 for "prospect". The id
        // passed in comes back in the reply and ties it to its request.
        Block b;
        b.U16(id).U32(1134).U16(2).Name("DBCARD").U16(2).U16(1);
        b.Name("STRING").U16(static_cast<uint16_t>(text.size() + 1)).Text(text);
        return testsupport::Hex(b.b);
    };
    // The advise on the return item has to stand before the first request, or there is nothing to
    // deliver the replies to. They are then read by position: 0 for the query 0x31, 1 for 0x32.
    const std::string out = testsupport::DdeClient(
        "ZCONTACT", "FUNCTION",
        "format CVNTALK\nadvise return\npokehex perform " + has(0x31, "prospect") + "\nwait 1\npokehex perform " +
            has(0x32, "nothing") + "\nwait 1\n");
    EXPECT_EQ(testsupport::TalkReply(0x31, 8), testsupport::DdeShown(out, "data FUNCTION.return", 0)) << out;
    EXPECT_EQ(testsupport::TalkReply(0x32, 16), testsupport::DdeShown(out, "data FUNCTION.return", 1)) << out;
}

TEST_F(GroupProgram, MenuOperationsChangeExactlyTheSelectedRecords) {
    const std::map<uint32_t, Sample> before = ReadAll(base_);
    ASSERT_GT(before.size(), 5u);
    int selected = 0;
    for (const auto& [r, s] : before) selected += InSelection(s);
    // With two or more records selected, a walk that stopped after its first one would be noticed.
    ASSERT_GE(selected, 2);
    // Set once for all the menu commands below, whose selection dialogs are confirmed unchanged.
    // Field 1 here is the company, which SelSetFieldText in group_test.cpp counts as field 0.
    ASSERT_EQ(Execute("[RecSelRestricted][RecSelField(1,Ca,Cz)]"), 0);

    // Each walk has ended once its last record changed (a command posted
    // while a walk runs is refused).
    auto walked = [&](const std::function<bool(const Sample&)>& done) {
        // Reads the database afresh on every poll, since the walk runs in the program and hands no
        // result to the test. It comes back false if the condition is not met before the wait runs
        // out.
        return testsupport::WaitFor([&] {
            for (const auto& [r, s] : ReadAll(base_))
                if (InSelection(s) && !done(s)) return false;
            return true;
        });
    };
    // Public tag, keyword add, group notes.
    Menu(CMD_GROUP_PTAG, "Records to tag");
    ASSERT_TRUE(walked([](const Sample& s) { return s.tag == 1; }));
    Menu(CMD_GROUP_KWADD, "Records to add keyword to");
    Pick("Keyword to add", "grouped");
    ASSERT_TRUE(walked([](const Sample& s) { return Has(s.keywords, "GROUPED"); }));
    Menu(CMD_GROUP_ADDNOTES, "Group add notes");
    {
        HWND d = Dialog("Group notes");
        ASSERT_NE(d, nullptr);
        // The wait makes sure that index 4 exists: CB_SETCURSEL past the end of the list selects
        // nothing.
        ASSERT_TRUE(testsupport::WaitFor([&] { return SendDlgItemMessageA(d, IDC_GN_NOTEPAD, CB_GETCOUNT, 0, 0) > 4; }));
        SendDlgItemMessageA(d, IDC_GN_NOTEPAD, CB_SETCURSEL, 4, 0);
        ASSERT_EQ(SendDlgItemMessageA(d, IDC_GN_NOTEPAD, CB_GETCURSEL, 0, 0), 4);
        SetDlgItemTextA(d, IDC_GN_TEXT, "Sent the winter catalogue");
        Press(d, IDOK);
        // The notice carries the final count, so the walk is over once it shows and the database
        // can be read without polling.
        EXPECT_EQ(Notice("Group add notes", IDOK), "Added notes to " + std::to_string(selected) + " records.");
    }
    std::map<uint32_t, Sample> after = ReadAll(base_);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [r, s] : after) {
        SCOPED_TRACE(s.company);
        const Sample& was = before.at(r);
        if (InSelection(s)) {
            EXPECT_EQ(s.tag, 1);
            EXPECT_TRUE(Has(s.keywords, "GROUPED"));
            EXPECT_NE(s.note4, -1);
            EXPECT_EQ(Count(s.events, "2:Added: 'GROUPED'"), 1);
            // A record that was tagged before is passed over without an event, so 0 is expected
            // for it and 1 for a record the walk really changed.
            EXPECT_EQ(Count(s.events, "3:Public tagged"), was.tag ? 0 : 1);
        } else {
            EXPECT_EQ(s.tag, was.tag);
            EXPECT_EQ(s.keywords, was.keywords);
            EXPECT_EQ(s.note4, was.note4);
            EXPECT_EQ(s.events, was.events);
        }
    }

    // Change the keyword, count, then delete the selected records.
    Menu(CMD_GROUP_KWCHANGE, "Records to change keyword for");
    Pick("Change keyword from", "GROUPED");
    Pick("Change keyword to", "REGROUPED");
    ASSERT_TRUE(walked([](const Sample& s) { return Has(s.keywords, "REGROUPED"); }));
    Menu(CMD_GROUP_COUNT, "Count records");
    // A prefix test: rfind with position 0 matches at the start alone. The number of contacts that
    // follows is left open.
    EXPECT_EQ(Notice("Count records", IDOK).rfind("Counted " + std::to_string(selected) + " records and ", 0), 0u);
    after = ReadAll(base_);
    for (const auto& [r, s] : after) {
        SCOPED_TRACE(s.company);
        EXPECT_EQ(Has(s.keywords, "REGROUPED"), InSelection(s));
        EXPECT_FALSE(Has(s.keywords, "GROUPED"));
        EXPECT_EQ(Count(s.events, "2:Changed, From 'GROUPED', To 'REGROUPED'"), InSelection(s) ? 1 : 0);
    }

    Menu(CMD_GROUP_DELETE, "Records to group delete");
    // The question has to be answered with Yes before the walk starts; the closing notice differs
    // from it in caption by one capital.
    EXPECT_EQ(Notice("Group delete", IDYES), "Program will delete the\nselected records. Continue?");
    EXPECT_EQ(Notice("Group Delete", IDOK), "Group deleted " + std::to_string(selected) + " records");
    after = ReadAll(base_);
    EXPECT_EQ(after.size(), before.size() - selected);
    // Goes through the records from before, as the deleted ones are missing from the new map. A
    // record must be gone exactly when it was selected.
    for (const auto& [r, s] : before) EXPECT_EQ(after.count(r) == 0, InSelection(s)) << s.company;
}

TEST_F(GroupProgram, GroupEditAppendsToTheSelectedRecordsAndACancelledSelectionKeepsTheCard) {
    const std::map<uint32_t, Sample> before = ReadAll(base_);
    HWND client = FindWindowExA(frame_, nullptr, "CvnCardMDI", nullptr);
    HWND card = FindWindowExA(client, nullptr, "CvnCard", nullptr);
    HWND contacts = GetDlgItem(card, 113);
    const std::vector<std::string> shown = testsupport::ListLines(contacts);
    ASSERT_FALSE(shown.empty());

    // Cancel in the selection dialog: the card shows its record again.
    PostMessageA(frame_, WM_COMMAND, CMD_GROUP_EDIT, 0);
    // The command is posted directly because Menu would confirm the dialog with OK.
    Confirm("Records to group edit", IDCANCEL);
    EXPECT_TRUE(testsupport::WaitFor([&] { return testsupport::ListLines(contacts) == shown; }));

    ASSERT_EQ(Execute("[RecSelRestricted][RecSelField(1,Ca,Cz)]"), 0);
    Menu(CMD_GROUP_EDIT, "Records to group edit");
    // Characters typed before the card has entered its edit would not reach the field, so the test
    // waits for the window's first extra value to become nonzero.
    ASSERT_TRUE(testsupport::WaitFor([&] { return GetWindowLongPtrA(card, 0) != 0; }));  // in its edit
    // Typed into the company field as a template: the leading plus keeps the present value and
    // appends the rest, so "Cable" would become "Cable Pty".
    for (char ch : std::string("+ Pty")) PostMessageA(card, WM_CHAR, static_cast<WPARAM>(ch), 0);
    PostMessageA(frame_, WM_COMMAND, CMD_EDIT_ACCEPT, 0);
    EXPECT_EQ(Notice("Group edit", IDYES), "Program will edit the\nselected records. Continue?");
    ASSERT_TRUE(testsupport::WaitFor([&] {
        for (const auto& [r, s] : ReadAll(base_))
            if (InSelection(s) && s.company != before.at(r).company + " Pty") return false;
        return true;
    }));
    EXPECT_TRUE(testsupport::WaitFor([&] { return testsupport::ListLines(contacts) == shown; }));
    for (const auto& [r, s] : ReadAll(base_)) {
        SCOPED_TRACE(s.company);
        const Sample& was = before.at(r);
        EXPECT_EQ(s.company, InSelection(was) ? was.company + " Pty" : was.company);
        int modify = 0;
        // Events starting with "1:" are the edits. They are counted before and after, so edits
        // already in the sample's history do not disturb the check: one more for a selected
        // record, none for the others.
        for (const std::string& e : s.events) modify += e.rfind("1:", 0) == 0;
        int modifyBefore = 0;
        for (const std::string& e : was.events) modifyBefore += e.rfind("1:", 0) == 0;
        EXPECT_EQ(modify, modifyBefore + (InSelection(was) ? 1 : 0));
    }
}

TEST_F(GroupProgram, CurrentMeansTheCurrentRecordAlone) {
    const std::map<uint32_t, Sample> before = ReadAll(base_);
    // Both commands travel in one string, the selection first, because the delete works on the
    // criteria in force when it runs. No dialog is answered on this way.
    ASSERT_EQ(Execute("[RecSelCurrent][GroupDelete]"), 0);
    const std::map<uint32_t, Sample> after = ReadAll(base_);
    EXPECT_EQ(after.size() + 1, before.size());
}

}  // namespace

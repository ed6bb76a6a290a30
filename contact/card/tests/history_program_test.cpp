// ZCONTACT.EXE on the sample installation as a process of its own: an
// event another program hands to the world library for the card's record
// is filed, and the record's history window lists it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact/card/historyres.h"
#include "contact/card/logic/historyevent.h"
#include "contact/card/logic/workspace.h"
#include "contact/card/resource.h"
#include "controls/cvnctl_table.h"
#include "platform/cvndb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::ProgramDir;

// A row of the table in the program's own process, as TBL_GETROWCELLS
// gives it there: the cells land in memory of that process, and their texts
// point into it, so both are read back across the process boundary.
struct ShownRow {
    bool ok = false;
    DWORD day = 0;
    WORD minutes = 0;
    std::string user, category, text;
};

std::string RemoteText(HANDLE process, const char* at) {
    std::string out;
    char c = 0;
    SIZE_T got = 0;
    for (size_t i = 0; at && i < 4096; ++i) {
        if (!ReadProcessMemory(process, at + i, &c, 1, &got) || got != 1 || !c) break;
        out += c;
    }
    return out;
}

ShownRow RowShown(HANDLE process, HWND table, int row) {
    ShownRow shown;
    constexpr size_t kColumns = 5;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(TableCell) * kColumns, MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return shown;
    TableCell cells[kColumns] = {};
    SIZE_T got = 0;
    if (SendMessageA(table, TBL_GETROWCELLS, row, reinterpret_cast<LPARAM>(remote)) &&
        ReadProcessMemory(process, remote, cells, sizeof cells, &got) && got == sizeof cells) {
        shown.ok = true;
        shown.day = cells[1].day;
        shown.minutes = cells[1].minutes;
        shown.user = RemoteText(process, cells[2].text);
        shown.category = RemoteText(process, cells[3].text);
        shown.text = RemoteText(process, cells[4].text);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return shown;
}

TEST(ContactHistoryProgram, AnEventFromAnotherProgramIsListedInTheHistoryWindow) {
    testsupport::Installation inst;
    inst.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
    inst.SignInAs("ANNA");
    inst.SetProfile("Contact Manager", "iIsZoomed", "0");
    inst.SetProfile("Contact Manager", "iShowList", "0");
    const std::string base = inst.sharedDir() + "\\DATA\\SAMPLE";
    CreateDirectoryA((inst.sharedDir() + "\\DATA").c_str(), nullptr);
    std::string log;
    ASSERT_EQ(testsupport::RunCaptured(
                  "\"" + ProgramDir() + "\\MKSAMPLE.EXE\" --default --workspace \"" + base + "\"", "", &log),
              0)
        << log;
    char entryText[512] = "";
    GETCVNPROFILESTRING("Contact Manager", contact::CardEntryKey(1).c_str(), "", entryText, sizeof entryText);
    contact::CardEntry entry;
    ASSERT_TRUE(contact::ParseCardEntry(entryText, &entry)) << entryText;
    ASSERT_NE(0, entry.record);

    testsupport::ProgramProcess program;
    ASSERT_TRUE(program.Start("ZCONTACT.EXE"));
    HWND frame = nullptr, card = nullptr;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            frame = FindWindowA("CvnCardFrame", nullptr);
            HWND client = frame ? FindWindowExA(frame, nullptr, "CvnCardMDI", nullptr) : nullptr;
            card = client ? FindWindowExA(client, nullptr, "CvnCard", nullptr) : nullptr;
            return card && GetDlgItem(card, 113);
        },
        30000));

    // An appointment event, as the time manager hands it over.
    contact::HistoryEventBlock event;
    event.setRecord(entry.record);
    event.setContact(entry.contact);
    event.setDate(DATETOJULIAN(27, 12, 2026));
    event.setTime(615);
    event.setUser("ANNA");
    event.setKind(contact::kHistoryAppointment);
    event.setProgram(2);
    event.setText("Board meeting");
    ASSERT_TRUE(HISTORYEVENT(card, event.bytes()));

    PostMessageA(frame, WM_COMMAND, CMD_HISTORY, 0);
    HWND table = nullptr;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            HWND history = FindWindowExA(card, nullptr, "CvnHistoryFrame", nullptr);
            table = history ? GetDlgItem(history, ID_HISTORY_TABLE) : nullptr;
            return table && IsWindowVisible(table) && SendMessageA(table, TBL_GETCOUNT, 0, 0) > 0;
        },
        15000));

    // One row's entry holds the event as it was handed over.
    HDB db = OPEN_DB((base + ".CVN").c_str());
    ASSERT_NE(nullptr, db);
    int found = 0, foundRow = -1;
    const int rows = static_cast<int>(SendMessageA(table, TBL_GETCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        uint32_t at = static_cast<uint32_t>(SendMessageA(table, TBL_GETROWDATA, row, 0));
        std::vector<uint8_t> stored(event.size());
        if (READ_HISTORY(db, stored.data(), at, stored.size()) != cvndb::kDbOk) continue;
        if (std::vector<uint8_t>(event.bytes(), event.bytes() + event.size()) == stored) ++found, foundRow = row;
    }
    CLOSE_DB(db);
    ASSERT_EQ(1, found);

    // That row shows the event's date and time, user, category and text.
    const ShownRow shown = RowShown(program.handle(), table, foundRow);
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(DATETOJULIAN(27, 12, 2026), shown.day);
    EXPECT_EQ(615, shown.minutes);
    EXPECT_EQ("ANNA", shown.user);
    EXPECT_EQ("Appointment", shown.category);
    EXPECT_EQ("Board meeting", shown.text);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(program.Ended(30000));
}

}  // namespace

// ZCONTACT.EXE as a process of its own on the sample installation: a
// selection made in RECSEL and its field restrictions from this process,
// the card stepping through exactly the matching records, a sort-field
// search asked for over DDE and one typed on the card.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact/card/resource.h"
#include "contact/records/recordsres.h"
#include "testsupport/ddeclient.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::ProgramDir;

using testsupport::ListLines;

std::string FirstLine(HWND list) {
    const std::vector<std::string> lines = ListLines(list);
    return lines.empty() ? std::string() : lines[0];
}

// A dialog of the program, once it stands with its controls.
HWND WaitForDialog(DWORD process, const char* caption) {
    HWND dialog = nullptr;
    testsupport::WaitFor([&] { return (dialog = testsupport::TopWindowOf(process, caption)) != nullptr; }, 15000);
    return dialog;
}

// A button pressed the way a click reaches its dialog (posted: a modal
// dialog it opens must not block this process).
void Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST(ContactRecordsProgram, SelectionThroughTheDialogsAndASortFieldSearchOverDde) {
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

    testsupport::ProgramProcess program;
    ASSERT_TRUE(program.Start("ZCONTACT.EXE"));
    const DWORD process = GetProcessId(program.handle());
    HWND frame = nullptr, card = nullptr;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            frame = FindWindowA("CvnCardFrame", nullptr);
            HWND client = frame ? FindWindowExA(frame, nullptr, "CvnCardMDI", nullptr) : nullptr;
            card = client ? FindWindowExA(client, nullptr, "CvnCard", nullptr) : nullptr;
            return card && GetDlgItem(card, 113);
        },
        30000));
    HWND contacts = GetDlgItem(card, 113);
    ASSERT_NE(contacts, nullptr);
    ASSERT_TRUE(testsupport::WaitFor([&] { return FirstLine(contacts) == "Margaret Schultz"; }, 10000));

    // Search > By selected records: Restricted, companies from "Ca" to "Cz".
    PostMessageA(frame, WM_COMMAND, CMD_SEARCH_SELECTED, 0);
    HWND rs = WaitForDialog(process, "Selected records");
    ASSERT_NE(rs, nullptr);
    SendMessageA(GetDlgItem(rs, IDC_RS_ALL), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(GetDlgItem(rs, IDC_RS_RESTRICTED), BM_SETCHECK, BST_CHECKED, 0);
    Press(rs, IDC_RS_RESTRICTED);
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsWindowEnabled(GetDlgItem(rs, IDC_RS_FIELDS)) != FALSE; }));
    Press(rs, IDC_RS_FIELDS);
    HWND fr = WaitForDialog(process, "Field restrictions");
    ASSERT_NE(fr, nullptr);
    SendMessageA(GetDlgItem(fr, IDC_FR_LIST), LB_SETCURSEL, 0, 0);
    Press(fr, IDC_FR_SET);
    HWND one = WaitForDialog(process, "Set field restrictions");
    ASSERT_NE(one, nullptr);
    SendMessageW(GetDlgItem(one, IDC_FR_FROM), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Ca"));
    SendMessageW(GetDlgItem(one, IDC_FR_TO), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Cz"));
    Press(one, IDOK);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(one); }));
    Press(fr, IDOK);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(fr); }));
    Press(rs, IDOK);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(rs); }));

    // Capital Accounting Group and Coral Reef Marine, and no further.
    EXPECT_TRUE(testsupport::WaitFor([&] { return FirstLine(contacts) == "Rebecca Lane"; }, 10000))
        << FirstLine(contacts);
    // Next and Previous run to their end before the answer comes back.
    SendMessageA(frame, WM_COMMAND, CMD_NEXT_RECORD, 0);
    EXPECT_EQ(FirstLine(contacts), "Luke Taylor");
    SendMessageA(frame, WM_COMMAND, CMD_NEXT_RECORD, 0);
    EXPECT_EQ(FirstLine(contacts), "Luke Taylor");
    SendMessageA(frame, WM_COMMAND, CMD_PREV_RECORD, 0);
    EXPECT_EQ(FirstLine(contacts), "Rebecca Lane");

    // A sort-field search from another program: the first company at or
    // after "Murray".
    int code = -1;
    const std::string out =
        testsupport::DdeClient("ZCONTACT", "COMMAND", "execute [SearchSortField(0,Murray,0)]\n", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(testsupport::WaitFor([&] { return FirstLine(contacts) == "Julie Morrison"; }, 10000))
        << FirstLine(contacts);

    // Search > By sort field on the card: the card is cleared, "Cap" typed
    // into the company and Enter finds Capital Accounting Group; "Cor" and
    // Esc go back to that record instead of one at or after "Cor".
    auto entry = [&](const char* typed, UINT key) {
        PostMessageA(frame, WM_COMMAND, CMD_SEARCH_SORT, 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return ListLines(contacts).empty(); }, 10000)) << typed;
        for (const char* c = typed; *c; ++c) PostMessageA(card, WM_CHAR, static_cast<unsigned char>(*c), 1);
        PostMessageA(card, WM_KEYDOWN, key, 1);
        PostMessageA(card, WM_KEYUP, key, 0xC0000001);
    };
    entry("Cap", VK_RETURN);
    EXPECT_TRUE(testsupport::WaitFor([&] { return FirstLine(contacts) == "Rebecca Lane"; }, 10000))
        << FirstLine(contacts);
    entry("Cor", VK_ESCAPE);
    EXPECT_TRUE(testsupport::WaitFor([&] { return FirstLine(contacts) == "Rebecca Lane"; }, 10000))
        << FirstLine(contacts);
    SendMessageA(frame, WM_COMMAND, CMD_NEXT_RECORD, 0);
    EXPECT_EQ(FirstLine(contacts), "Luke Taylor") << "the company order from Capital";

    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(program.Ended(30000));
}

}  // namespace

// ZCONTACT.EXE started on the sample installation for the program tests
// of the records part: signed in as ANNA (every right unless a fixture
// gives others), one card on the sample database; commands over DDE and the program's dialogs and boxes
// answered from this process.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvndb.h"
#include "testsupport/ddeclient.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace recordstest {

// One record of a database as the tests compare it.
struct Sample {
    std::string company;
    std::vector<std::string> keywords;
    uint16_t tag = 0;
    std::vector<std::string> events;  // "kind:text"
    int32_t note4 = -1;
};

// Every record of the database by address; empty when it cannot be opened.
inline std::map<uint32_t, Sample> ReadAll(const std::string& base) {
    std::map<uint32_t, Sample> out;
    HDB db = OPEN_DB(base.c_str());
    if (!db) return out;
    auto rec = std::make_unique<cvndb::RecordImage>();
    for (uint32_t r = FIRST_RECORD(db, rec.get()); r; r = NEXT_RECORD(db, rec.get(), r, 1)) {
        Sample& s = out[r];
        s.company = rec->slot[0];
        s.tag = rec->tag;
        s.note4 = rec->notepad[4];
        cvndb::KeywordImage k = {};
        for (uint32_t id = FIRST_RECORDKEYWORD(db, &k, r); id; id = NEXT_RECORDKEYWORD(db, &k, r, 1))
            s.keywords.emplace_back(k.text);
        std::vector<uint8_t> e(cvndb::kHistoryHead + cvndb::kHistoryMaxData, 0);
        for (uint32_t h = FIRST_HISTORY(db, e.data(), r, e.size()); h; h = NEXT_HISTORY(db, e.data(), r, e.size(), 1))
            s.events.push_back(std::to_string(codec::get_u16(e.data(), cvndb::HistoryHead::kKind)) + ":" +
                               reinterpret_cast<const char*>(e.data() + cvndb::kHistoryHead));
    }
    CLOSE_DB(db);
    return out;
}

inline int Count(const std::vector<std::string>& v, const std::string& x) {
    return static_cast<int>(std::count(v.begin(), v.end(), x));
}

class SampleProgram : public ::testing::Test {
protected:
    // The rights ANNA signs in with.
    virtual testsupport::RightsWords Rights() const { return testsupport::AllRights(); }
    void SetUp() override {
        inst_.AddUser("ANNA", "Anna Berg", Rights());
        inst_.SignInAs("ANNA");
        inst_.SetProfile("Contact Manager", "iIsZoomed", "0");
        inst_.SetProfile("Contact Manager", "iShowList", "0");
        base_ = inst_.sharedDir() + "\\DATA\\SAMPLE";
        CreateDirectoryA((inst_.sharedDir() + "\\DATA").c_str(), nullptr);
        std::string log;
        ASSERT_EQ(testsupport::RunCaptured("\"" + testsupport::ProgramDir() + "\\MKSAMPLE.EXE\" --default --workspace \"" +
                                               base_ + "\"",
                                           "", &log),
                  0)
            << log;
        ASSERT_TRUE(program_.Start("ZCONTACT.EXE"));
        process_ = GetProcessId(program_.handle());
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                frame_ = FindWindowA("CvnCardFrame", nullptr);
                HWND client = frame_ ? FindWindowExA(frame_, nullptr, "CvnCardMDI", nullptr) : nullptr;
                HWND card = client ? FindWindowExA(client, nullptr, "CvnCard", nullptr) : nullptr;
                return card && GetDlgItem(card, 113);
            },
            30000));
    }
    void TearDown() override {
        if (frame_ && IsWindow(frame_)) PostMessageA(frame_, WM_CLOSE, 0, 0);
        EXPECT_TRUE(program_.Ended(30000));
    }
    int Execute(const std::string& command) {
        int code = -1;
        testsupport::DdeClient("ZCONTACT", "COMMAND", "execute " + command + "\n", &code);
        return code;
    }
    HWND Dialog(const char* caption) {
        HWND d = nullptr;
        // Shown only once its WM_INITDIALOG has filled it.
        testsupport::WaitFor([&] {
            return (d = testsupport::TopWindowOf(process_, caption)) != nullptr && IsWindowVisible(d);
        }, 15000);
        return d;
    }
    void Press(HWND dialog, int id) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // The text of a message box of the program, then its button.
    std::string Notice(const char* caption, int id) {
        HWND d = Dialog(caption);
        if (!d) return "<none>";
        char text[256] = "";
        GetDlgItemTextA(d, 0xFFFF, text, sizeof text);
        Press(d, id);
        testsupport::WaitFor([&] { return !IsWindow(d); });
        return text;
    }

    testsupport::Installation inst_;
    testsupport::ProgramProcess program_;
    std::string base_;
    DWORD process_ = 0;
    HWND frame_ = nullptr;
};

}  // namespace recordstest

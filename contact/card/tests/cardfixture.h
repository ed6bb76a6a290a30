// The fixture of the card tests in this process: a throw-away
// installation with a signed-in user and the test database, the frame
// started and stopped, cards opened at records, keys through the message
// loop's filters, the boxes and beeps of the message library and the texts
// of the status bar.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact/card/card.h"
#include "contact/card/dbopen.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/records.h"
#include "controls/cvnctl_statusbar.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace cardfixture {

using testsupport::DialogControl;
using testsupport::DialogDriver;

// Boxes and beeps of the message library.
struct Shown {
    int kind;
    std::string text;
};
inline std::vector<Shown> g_shown;
inline int CALLBACK RecordBoxes(const CvnMsgShown* shown, void*) {
    g_shown.push_back({shown->kind, shown->text ? shown->text : ""});
    return IDOK;
}
inline int Beeps() {
    int n = 0;
    for (const Shown& s : g_shown) n += s.kind == CVNMSG_BEEP;
    return n;
}
inline int Boxes(const std::string& text) {
    int n = 0;
    for (const Shown& s : g_shown) n += s.kind != CVNMSG_BEEP && s.text == text;
    return n;
}

// Texts the frame's status bar was given.
inline WNDPROC g_statusProc = nullptr;
inline std::vector<std::string> g_status;
inline LRESULT CALLBACK StatusSpy(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == STB_SETTEXT) g_status.push_back(l ? reinterpret_cast<const char*>(l) : "");
    return CallWindowProcA(g_statusProc, h, m, w, l);
}

// A ticking clock that runs 500 ms on at every reading (waits end soon).
inline uint64_t g_ticks = 0;
inline uint64_t CVNAPI FastTicks() { return g_ticks += 500; }

class CardsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = RegisterContactClasses(GetModuleHandleA(nullptr));
        ASSERT_TRUE(registered);
        CvnMsgSetScript(RecordBoxes, nullptr);
        g_shown.clear();
        g_status.clear();
        inst_.SetProfile("Contact Manager", "iIsZoomed", "0");
        inst_.SetProfile("Contact Manager", "iWidth", "1200");
        inst_.SetProfile("Contact Manager", "iHeight", "860");
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        CreateDirectoryA(Data().c_str(), nullptr);
        CreateDirectoryA((inst_.sharedDir() + "\\POSTOFF").c_str(), nullptr);
        base_ = Data() + "\\CARDS";
        ASSERT_TRUE(cardtest::WriteTestDatabase(base_, cardtest::FourCompanies(), &w_));
    }
    void TearDown() override {
        Stop();
        CvnMsgSetScript(nullptr, nullptr);
        SETCVNCLOCK(nullptr, nullptr);
    }
    std::string Data() const { return inst_.sharedDir() + "\\DATA"; }
    std::string Set(const std::string& base) const { return base + ".CVN"; }

    void Start() {
        DialogDriver startup;  // a selection at start without cards is cancelled
        frame_ = FrameInitInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
        ASSERT_NE(frame_, nullptr);
        testsupport::PumpMessages();
        HWND status = GetDlgItem(frame_, ID_STATUSBAR);
        g_statusProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusSpy)));
    }
    void Stop() {
        if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
        frame_ = nullptr;
        FrameExitInstance(GetModuleHandleA(nullptr));
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_QUIT) DispatchMessageA(&m);
    }
    // A new card on a database, unchecked.
    HWND Open(const std::string& base) {
        HWND card = CardOpenEmpty(frame_);
        if (!card || !DbOpenIntoCard(frame_, card, Set(base).c_str(), kOpenAllChecks, true)) return nullptr;
        CardRefreshAll(card);
        return card;
    }
    HWND OpenAt(const std::string& base, int record, int contact) {
        HWND card = Open(base);
        if (card && CardGotoPosition(card, CardPosition{Set(base), static_cast<int32_t>(w_.records[record]),
                                                        contact < 0 ? 0 : static_cast<int32_t>(w_.contacts[record][contact])}))
            SearchGotoRecordCard(card, static_cast<int32_t>(w_.records[record]),
                                 contact < 0 ? 0 : static_cast<int32_t>(w_.contacts[record][contact]));
        if (card) CardRefreshRecord(card);
        return card;
    }
    std::string Field(HWND card, int field) {
        char text[256] = "";
        int32_t day = 0;
        return CardGetField(card, field, text, &day) ? text : "<none>";
    }
    static std::vector<std::string> Lines(HWND card, CardSlot slot) {
        HWND list = reinterpret_cast<HWND>(CardWord(card, slot));
        std::vector<std::string> lines;
        int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[256] = "";
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            lines.push_back(text);
        }
        return lines;
    }
    static int Selected(HWND card, CardSlot slot) {
        return static_cast<int>(SendMessageA(reinterpret_cast<HWND>(CardWord(card, slot)), LB_GETCURSEL, 0, 0));
    }
    // A key as the message loop takes it: through the accelerators.
    void Key(HWND target, UINT vk, unsigned modifiers = 0) {
        testsupport::KeyboardState held(modifiers);
        MSG msg = {target, WM_KEYDOWN, vk, testsupport::KeyLParam(vk, false, false), 0, {}};
        FrameTranslateMessage(frame_, &msg);
        MSG up = {target, WM_KEYUP, vk, testsupport::KeyLParam(vk, true, false), 0, {}};
        FrameTranslateMessage(frame_, &up);
        testsupport::PumpMessages();
    }
    void Command(UINT id) { SendMessageA(frame_, WM_COMMAND, id, 0); }
    HWND Active() { return FrameGetActiveChild(frame_); }
    std::string Entry(int n) {
        char text[256] = "";
        GETCVNPROFILESTRING("Contact Manager", CardEntryKey(n).c_str(), "", text, sizeof text);
        return text;
    }
    void SetEntry(int n, const std::string& text) { inst_.SetProfile("Contact Manager", CardEntryKey(n), text); }
    std::string EntryFor(int record, int contact, int active = 0, int iconic = 0, const std::string& file = "") {
        CardEntry e;
        e.file = file.empty() ? Set(base_) : file;
        e.iconic = iconic;
        e.left = e.top = 10;
        e.record = static_cast<int32_t>(w_.records[record]);
        e.contact = contact < 0 ? 0 : static_cast<int32_t>(w_.contacts[record][contact]);
        e.panes = 15;
        e.active = active;
        return FormatCardEntry(e);
    }

    testsupport::Installation inst_;
    std::string base_;
    cardtest::Written w_;
    HWND frame_ = nullptr;
};

}  // namespace cardfixture
}  // namespace contact

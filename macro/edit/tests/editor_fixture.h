// What the editor's Windows tests share: the macro manager's frame in this
// process on a throw-away installation, the message boxes answered and
// recorded, keys through the program's message loop filters, and scripts
// for the dialogs every test meets.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/edit/editres.h"
#include "macro/edit/tests/docview.h"
#include "macro/frame/codeview.h"
#include "macro/frame/frame.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "macro/frame/tests/test_frame.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace zmacro::edittest {

using mtest::Bytes;

// Control ids of the outside libraries' dialogs: CVNFILE's file name and
// description, the tools library's text input.
constexpr int kFileName = 1100, kNewDescription = 1108;

using namespace frametest;

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MacTestBegin(inst_);
        ASSERT_FALSE(dir_.empty());
        frame_ = MacStartUp(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
        ASSERT_NE(frame_, nullptr);
        testsupport::PumpMessages();
        ASSERT_NE(Active(), nullptr);
    }
    void TearDown() override {
        for (HWND w = MacWindowFirst(frame_, nullptr); w; w = MacWindowNext(frame_, nullptr))
            if (MacroDocument* doc = MacWindowDocument(w)) doc->modified = false;
        if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
        MacShutDown(GetModuleHandleA(nullptr));
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_QUIT) DispatchMessageA(&m);
        Program().edit.print = MacPrintCalls{};
        CvnMsgSetScript(nullptr, nullptr);
        SETWINHELPPROC(nullptr);
    }

    HWND Active() { return MacFrameActiveWindow(frame_); }
    MacroDocument& Doc() { return *MacWindowDocument(Active()); }
    HWND View() { return GetMacroWindowState(Active())->codeView; }
    std::string Path(const std::string& name) { return dir_ + "\\" + name; }

    // A key on the code view as the message loop hands it on: the program's
    // filters (accelerators) first, else the view gets it.
    void Key(UINT vk, unsigned modifiers = testsupport::kNoModifiers) {
        testsupport::KeyboardState state(modifiers);
        MSG msg = {View(), WM_KEYDOWN, vk, testsupport::KeyLParam(vk, false, false), 0, {0, 0}};
        if (!MacTranslateMessage(frame_, &msg)) DispatchMessageA(&msg);
        testsupport::PumpMessages();
    }
    // A character (the '=' accelerator is one).
    void Char(char c) {
        MSG msg = {View(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1, 0, {0, 0}};
        if (!MacTranslateMessage(frame_, &msg)) DispatchMessageA(&msg);
        testsupport::PumpMessages();
    }
    void Command(UINT id) {
        SendMessageA(frame_, WM_COMMAND, id, 0);
        testsupport::PumpMessages();
    }
    // The code view's document as its test view, with the modified flag.
    std::string Snapshot() { return mtest::View(Doc()) + (Doc().modified ? "modified\n" : ""); }
    std::string LineHex(int line) {
        const uint8_t* p = MacDocLockLine(Doc(), line);
        return p ? mtest::hex(Bytes(p, p + 4 + codec::get_u16(p, 2))) : "";
    }
    // Appends a line to the active window's document with its references.
    void Add(const Bytes& line) { ASSERT_GE(mtest::add_line(Doc(), line), 0); }
    uint16_t Own() const { return Program().catalogue.module_by_service("CVNMACRO"); }

    // Dialog scripts.
    using Script = testsupport::DialogDriver::Script;
    void Expect(const std::string& caption, Script script) { driver_.Expect(caption, std::move(script)); }
    // The tools library's text input: types the text and confirms.
    void TypeInto(const std::string& caption, const std::string& text) {
        Expect(caption, [text](testsupport::DialogControl& d) {
            d.SetText(CVNINPUT_EDIT, text);
            d.Click(IDOK);
        });
    }
    // An expression dialog that takes a STRING or a NUMBER typed into its field.
    void ExpressionOf(const std::string& caption, int field, const std::string& text) {
        Expect(caption, [=](testsupport::DialogControl& d) {
            d.SetText(field, text);
            d.Click(IDOK);
        });
    }
    // An expression dialog that takes one variable of its list.
    void ExpressionVariable(const std::string& caption, const std::string& name) {
        Expect(caption, [name](testsupport::DialogControl& d) {
            EXPECT_TRUE(d.SelectString(IDC_EX_VARIABLES, name)) << name;
            d.Click(IDC_EX_SELECT);
            d.Click(IDOK);
        });
    }

    testsupport::Installation inst_;
    testsupport::DialogDriver driver_;
    HWND frame_ = nullptr;
    std::string dir_;
};

}  // namespace zmacro::edittest

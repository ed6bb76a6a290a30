// What the time manager's in-process window tests share: a throw-away
// installation with a user and a default diary, the frame started as
// start-up starts it, and recorders of message boxes, help calls and the
// events announced for macro recording.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "testsupport/installation.h"
#include "timemgr/settings/macroevents.h"

namespace ztimetest {

struct HelpCall {
    UINT command;
    ULONG_PTR data;
};

// The event numbers announced while a recorder is set.
class EventLog : public timemgr::MacroEventListener {
public:
    EventLog();
    ~EventLog() override;
    bool EventAnnounced(const std::vector<uint8_t>& block) override;
    std::vector<uint32_t> numbers;

private:
    timemgr::MacroEventListener* before_;
};

// Registers the program's window classes once in this process.
bool RegisterClassesOnce();
// Makes a calendar at a base path; false when the store refused.
bool MakeCalendar(const std::string& base, const char* description = "");
// Writes another version word into a calendar's header.
void SetCalendarVersion(const std::string& base, uint16_t version);
// The bases of the calendars this process has open (the store's live
// handles among the first few hundred).
std::vector<std::string> OpenCalendars();

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Signs ANNA in with these rights and starts the program's instance;
    // the command line's words are handled before FRM_STARTED, as WinMain
    // does.
    void Start(const testsupport::RightsWords& rights, const char* commandLine = nullptr);
    HWND frame() const;
    HWND Active() const;
    std::vector<HWND> CalendarWindows() const;
    // Runs WM_INITMENU on the frame's menu and reads an item's state.
    void InitMenu() const;
    bool Grey(UINT id) const;
    bool Checked(UINT id) const;
    std::string Text(HWND w) const;

public:
    testsupport::Installation inst_;
    std::string diary_;  // the default diary's base path
    std::vector<std::string> boxes_;
    std::vector<HelpCall> help_;
};

}  // namespace ztimetest

// The Inbox's new-mail check as a state machine without windows.
//
// State 0 (idle): a one-minute timer runs and `countdown` counts the minutes
// to the next periodic check. State 1: a background check reads one item per
// step (an idle task and a half-second timer drive it). State 2: the alarm
// rings for ten half-second ticks. The window hands its timer ticks and
// check requests in, and the machine acts through a CheckHost: the fill of
// the table, timers, flashing, sounds and the idle-task table.
#pragma once

namespace zmail {

struct CheckSettings {
    bool checkingOn = false;   // iEnableInboxAlarm: periodic checks happen
    bool background = false;   // iInboxCheckBackground
    int interval = 10;         // iCheckInterval, minutes (below 1 counts as 1)
    bool sound = false;        // iEnableAudibleAlarm
    bool flash = false;        // iEnableVisualAlarm
};

class CheckHost {
public:
    virtual ~CheckHost() = default;
    // A check starts: the new-item count is cleared, and for a background
    // check the place to resume after.
    virtual void StartCount(bool background) = 0;
    // InboxFill: the new-item count when done, -1 while a background fill
    // has more to read, 0 also on a failure.
    virtual int Fill(bool background) = 0;
    virtual void ResetTable() = 0;
    virtual void ShowCount() = 0;
    // Sets (or re-sets) the window's check timer; false when none can be had.
    virtual bool SetTimer(unsigned ms) = 0;
    virtual void KillTimer() = 0;
    virtual void Flash() = 0;              // the frame window, inverted
    virtual void Beep() = 0;               // MessageBeep(-1)
    virtual void ExclamationBeep() = 0;    // MessageBeep(MB_ICONEXCLAMATION)
    virtual bool PlaySound() = 0;          // the alarm sound file, asynchronously
    virtual int AddIdleTask() = 0;         // the slot, -1 when the table is full
    virtual void RemoveIdleTask(int slot) = 0;
    virtual void WarnNoTimer() = 0;        // text 521
};

enum CheckState : int { kCheckIdle = 0, kCheckBackground = 1, kCheckAlarm = 2 };

constexpr unsigned kMinuteTimer = 60000;
constexpr unsigned kHalfSecondTimer = 500;
constexpr int kAlarmTicks = 10;

class NewMailCheck {
public:
    // One timer tick (forced: a check asked for now).
    void Tick(CheckHost& host, const CheckSettings& s, bool forced);
    // Check now (child message 1067): only when idle; true when it ran.
    bool RequestNow(CheckHost& host, const CheckSettings& s);
    // The idle task's step of a background check.
    void BackgroundStep(CheckHost& host, const CheckSettings& s);
    // The window goes: the background task and the timer end.
    void Stop(CheckHost& host);

    int state() const { return state_; }
    int countdown() const { return countdown_; }
    bool repeatBeep() const { return repeatBeep_; }
    int idleTask() const { return idleTask_; }

private:
    void CheckNow(CheckHost& host, const CheckSettings& s);
    void EndCheck(CheckHost& host, const CheckSettings& s, bool found);
    void NoNewMail(CheckHost& host, const CheckSettings& s);
    void StartAlarm(CheckHost& host, const CheckSettings& s);
    bool PlayAlarm(CheckHost& host, const CheckSettings& s);
    static int Interval(const CheckSettings& s) { return s.interval < 1 ? 1 : s.interval; }

    int state_ = kCheckIdle;
    int countdown_ = 0;
    bool repeatBeep_ = false;
    int idleTask_ = -1;  // -1: the check holds no slot
};

}  // namespace zmail

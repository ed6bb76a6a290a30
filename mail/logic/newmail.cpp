/*
 * Decides when to look for new mail, runs the check at once or in steps, and rings an alarm when
 * some is found. Timer ticks enter through Tick, which acts by state; the idle task enters through
 * BackgroundStep. All effects go through the CheckHost, and countdown_ is shared by the idle wait
 * and the alarm.
 */
#include "mail/logic/newmail.h"

namespace zmail {

void NewMailCheck::Tick(CheckHost& host, const CheckSettings& s, bool forced) {
    switch (state_) {
    case kCheckIdle:
        // A countdown of 10 lets nine ticks pass and checks on the tenth.
        if (--countdown_ > 0) return;
        if (!forced && !s.checkingOn) {
            // The countdown stays used up: the next minute asks the setting again.
            host.SetTimer(kMinuteTimer);
            return;
        }
        // The timer is off during the fill; each way out of CheckNow sets it again for the state
        // it enters.
        host.KillTimer();
        host.ResetTable();
        CheckNow(host, s);
        host.ShowCount();
        return;
    case kCheckBackground:
        BackgroundStep(host, s);
        return;
    case kCheckAlarm: {
        // Tests the value before the decrement: starting from 10, ten ticks ring and the eleventh
        // returns to idle.
        int left = countdown_--;
        if (left <= 0) {
            host.SetTimer(kMinuteTimer);
            countdown_ = Interval(s);
            state_ = kCheckIdle;
            host.Flash();
            return;
        }
        if (s.flash) host.Flash();
        if (repeatBeep_) host.Beep();
        return;
    }
    default:
        return;
    }
}

bool NewMailCheck::RequestNow(CheckHost& host, const CheckSettings& s) {
    if (state_ != kCheckIdle) return false;
    // Tick lowers this to -1, which passes its countdown test at once, and forced skips the
    // checkingOn setting.
    countdown_ = 0;
    Tick(host, s, true);
    return true;
}

void NewMailCheck::CheckNow(CheckHost& host, const CheckSettings& s) {
    host.StartCount(s.background);
    int found = host.Fill(s.background);
    if (found > 0) {
        StartAlarm(host, s);
    } else if (found == 0) {
        NoNewMail(host, s);
    } else {
        int slot = host.AddIdleTask();
        // Without an idle slot the background check cannot go on, so it ends as if nothing was
        // found.
        if (slot < 0) {
            EndCheck(host, s, false);
            return;
        }
        idleTask_ = slot;
        state_ = kCheckBackground;
        host.SetTimer(kHalfSecondTimer);
        countdown_ = 0;
    }
}

void NewMailCheck::BackgroundStep(CheckHost& host, const CheckSettings& s) {
    // A step that arrives after the check has ended must not fill the table again.
    if (state_ != kCheckBackground) return;
    int found = host.Fill(true);
    if (found >= 0) {
        EndCheck(host, s, found > 0);
        return;
    }
    host.KillTimer();
    host.ShowCount();
    host.SetTimer(kHalfSecondTimer);
    countdown_ = 0;
}

void NewMailCheck::EndCheck(CheckHost& host, const CheckSettings& s, bool found) {
    // idleTask_ is still -1 when no slot could be had, so there is nothing to remove.
    if (idleTask_ >= 0) host.RemoveIdleTask(idleTask_);
    idleTask_ = -1;
    if (found) StartAlarm(host, s);
    else NoNewMail(host, s);
}

void NewMailCheck::NoNewMail(CheckHost& host, const CheckSettings& s) {
    state_ = kCheckIdle;
    if (!host.SetTimer(kMinuteTimer)) host.WarnNoTimer();
    countdown_ = Interval(s);
}

void NewMailCheck::StartAlarm(CheckHost& host, const CheckSettings& s) {
    state_ = kCheckAlarm;
    repeatBeep_ = !PlayAlarm(host, s);
    countdown_ = kAlarmTicks;
    host.SetTimer(kHalfSecondTimer);
    if (s.flash) host.Flash();
    if (repeatBeep_) host.Beep();
}

// False only when a sound was wanted but could not be played, which makes the alarm beep on each
// tick. With sound off it returns true, so the alarm stays silent.
bool NewMailCheck::PlayAlarm(CheckHost& host, const CheckSettings& s) {
    if (!s.sound) return true;
    if (host.PlaySound()) return true;
    host.ExclamationBeep();
    return false;
}

void NewMailCheck::Stop(CheckHost& host) {
    if (idleTask_ >= 0) host.RemoveIdleTask(idleTask_);
    idleTask_ = -1;
    state_ = kCheckIdle;
    host.KillTimer();
}

}  // namespace zmail

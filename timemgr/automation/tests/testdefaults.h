// The settings and dates the execute and macro tests read their defaults
// from.
#pragma once

#include "timemgr/automation/logic/execstep.h"

namespace timemgr::automation {

inline ExecDefaults Defaults() {
    ExecDefaults d;
    d.currentDate = 700000;
    d.today = 700100;
    d.workDayStart = 540;
    d.dayInterval = 30;
    d.rescheduleRemind = 1;
    d.delegateMail = 1;
    d.delegateRemind = 0;
    d.alarmLead = 15;
    return d;
}

}  // namespace timemgr::automation

// The class table of CVNCTL: one row per built control class. Each control
// file defines its row (kXxxClass); add the declaration and the row here when
// a control is built. The library registers the rows in the order below
// (whatever their order in CVNCTL_CLASS_TABLE) and unregisters them by their
// exit_rank.
#pragma once

#include "controls/library.h"

namespace cvnctl {

extern const ControlClass kStatusBarClass;      // CvnStatusBar
extern const ControlClass kBigListClass;        // HALVORIXBIGLIST
extern const ControlClass kOwnerClass;          // HALVORIXOWNER
extern const ControlClass kShadeClass;          // CVNSHADE
extern const ControlClass kStopWatchClass;      // HALVORIXTIMER
extern const ControlClass kClockFaceClass;      // Corvane ClockFace
extern const ControlClass kTableClass;          // CorvaneTableClass
extern const ControlClass kEditBoxClass;        // CvnEditBox
extern const ControlClass kIntDateClass;        // HALVORIXINTDATE
extern const ControlClass kDateClass;           // HALVORIXDATE
extern const ControlClass kTextClass;           // HALVORIXTEXT
extern const ControlClass kTimeClass;           // HALVORIXTIME
extern const ControlClass kKeyClass;            // HALVORIXKEY
extern const ControlClass kButtonClass;         // HALVORIXBUTTON
extern const ControlClass kBmpButtonClass;      // HALVORIXBMPBUTTON
extern const ControlClass kTabStripClass;       // TabbedWClass
extern const ControlClass kCalendarClass;       // CvnCalendarWClass
extern const ControlClass kCheckButtonClass;    // CheckButton
extern const ControlClass kActionTimerClass;    // HALVORIXACTIONTIMER
extern const ControlClass kTabDialogClass;      // TabbedDialog

}  // namespace cvnctl

// Rows in registration order:
//  1 HALVORIXINTDATE    2 HALVORIXDATE      3 HALVORIXTEXT      4 HALVORIXTIME
//  5 HALVORIXKEY        6 HALVORIXBUTTON    7 HALVORIXBMPBUTTON 8 HALVORIXBIGLIST
//  9 HALVORIXOWNER     10 CVNSHADE         11 HALVORIXTIMER    12 Corvane ClockFace
// 13 CorvaneTableClass 14 CvnEditBox       15 CvnStatusBar     16 TabbedWClass
// 17 CvnCalendarWClass 18 CheckButton      19 HALVORIXACTIONTIMER 20 TabbedDialog
#define CVNCTL_CLASS_TABLE \
    &kIntDateClass, \
    &kDateClass, \
    &kTextClass, \
    &kTimeClass, \
    &kKeyClass, \
    &kButtonClass, \
    &kBmpButtonClass, \
    &kBigListClass, \
    &kOwnerClass, \
    &kShadeClass, \
    &kStopWatchClass, \
    &kClockFaceClass, \
    &kTableClass, \
    &kEditBoxClass, \
    &kStatusBarClass, \
    &kTabStripClass, \
    &kCalendarClass, \
    &kCheckButtonClass, \
    &kActionTimerClass, \
    &kTabDialogClass,

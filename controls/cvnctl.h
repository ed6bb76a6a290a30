// CVNCTL: the suite's custom controls. Programs load CVNCTL.DLL, create the
// controls by class name and drive them with the messages below. Every
// notification reaches the parent as WM_COMMAND in the Win32 packing
// (LOWORD(wParam) id, HIWORD(wParam) code, lParam the control's window or the
// value the control documents); read them with the readers of each control.
#pragma once

#include <windows.h>

// One header per control.
#include "controls/cvnctl_statusbar.h"
#include "controls/cvnctl_tabstrip.h"
#include "controls/cvnctl_actiontimer.h"
#include "controls/cvnctl_table.h"
#include "controls/cvnctl_editbox.h"
#include "controls/cvnctl_biglist.h"
#include "controls/cvnctl_owner.h"
#include "controls/cvnctl_shade.h"
#include "controls/cvnctl_stopwatch.h"
#include "controls/cvnctl_clockface.h"
#include "controls/cvnctl_intdate.h"
#include "controls/cvnctl_date.h"
#include "controls/cvnctl_calendar.h"
#include "controls/cvnctl_text.h"
#include "controls/cvnctl_key.h"
#include "controls/cvnctl_time.h"
#include "controls/cvnctl_button.h"
#include "controls/cvnctl_checkbutton.h"
#include "controls/cvnctl_tabdialog.h"

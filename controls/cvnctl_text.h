// HALVORIXTEXT: a single-line EDIT field with a case rule for typed
// characters, a numbers-only rule and a sunken frame. It answers the edit
// messages EM_GETSEL, EM_SETSEL, EM_GETMODIFY, EM_SETMODIFY, EM_REPLACESEL and
// EM_LIMITTEXT; other EM_ messages do nothing and return 1. It sends no
// notifications of its own (EDIT's EN_ notifications reach the parent).
#pragma once

#include <windows.h>

#define TEXT_CLASS "HALVORIXTEXT"

#define TEXT_GETFLAGS (WM_USER + 2)  // returns the flag word
#define TEXT_SETFLAGS (WM_USER + 3)  // wParam the new flag word; returns 1

// Flag word: the low byte is the case rule, 0x0800 marks ES_PASSWORD.
#define TEXT_RULE_NONE    0
#define TEXT_RULE_UPPER   1  // upper case
#define TEXT_RULE_LOWER   2  // lower case unless Shift is held
#define TEXT_RULE_WORDS   3  // capitalised words
#define TEXT_RULE_NUMBERS 4  // digits, "-" and "+" only
#define TEXT_FLAG_PASSWORD 0x0800

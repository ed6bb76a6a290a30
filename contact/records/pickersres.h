// Control and text ids of the pickers and the keyword restrictions.
#pragma once

// SELKEY
#define IDC_SK_EDIT 102
#define IDC_SK_LIST 106
#define IDC_SK_HELP 999

// SELFIELD
#define IDC_SF_LIST 106

// CONTACTNAME
#define IDC_CN_FIRST 1011
#define IDC_CN_LAST 1012

// RECSEL_KREST
#define IDC_KR_SET 102
#define IDC_KR_RESET 103
#define IDC_KR_INCLUDEALL 1121
#define IDC_KR_INCLUDEANY 1122
#define IDC_KR_EXCLUDEALL 1123
#define IDC_KR_EXCLUDEANY 1124

// Texts
#define IDS_SK_SEARCHTITLE 6045
#define IDS_SK_SELECT 6150

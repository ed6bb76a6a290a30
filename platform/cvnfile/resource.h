// Templates and control ids of CVNFILE's dialogs (cvnfile.rc).
#pragma once

#define IDC_SF_NAME 1100
#define IDC_SF_FILES 1101
#define IDC_SF_FOLDER 1102
#define IDC_SF_FOLDERS 1103
#define IDC_SF_TYPE 1104
#define IDC_SF_DESCRIPTION 1106
#define IDC_SF_NEWDESCRIPTION 1108
#define IDC_SF_INFO 1110
#define IDC_SF_DELETE 1111
#define IDC_SF_RENAME 1112
#define IDC_SF_HELP 999

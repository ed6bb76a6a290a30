// Resource ids of CVNMAIL.DLL's dialogs and texts (read by the resource
// compiler too).
#pragma once

// The attachments dialog MAILATTACHMENTS.
#define IDC_ATTACH_LIST     300
#define IDC_ATTACH_ADD      301
#define IDC_ATTACH_REMOVE   302
#define IDC_ATTACH_SAVE     303
#define IDC_ATTACH_HELP     304

// The addressing dialog MAILADDRESS.
#define IDC_ADDR_NAMES      400
#define IDC_ADDR_TYPED      401
#define IDC_ADDR_TO_ADD     402
#define IDC_ADDR_CC_ADD     403
#define IDC_ADDR_BCC_ADD    404
#define IDC_ADDR_REMOVE     405
#define IDC_ADDR_TO         410
#define IDC_ADDR_CC         411
#define IDC_ADDR_BCC        412
#define IDC_ADDR_HELP       413

// The address book dialog MAILADDRESSBOOK.
#define IDC_BOOK_LIST       500
#define IDC_BOOK_NAME       501
#define IDC_BOOK_ADD        502
#define IDC_BOOK_DELETE     503

// Texts.
#define IDS_ATTACH_ADD_TITLE  900
#define IDS_ATTACH_SAVE_TITLE 901
#define IDS_ATTACH_NOT_SAVED  902
#define IDS_ADDR_CAPTION      910
#define IDS_ADDR_UNKNOWN      911
#define IDS_ADDR_GROUPMARK    912
#define IDS_BOOK_NOT_WRITTEN  913

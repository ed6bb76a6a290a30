// Texts, controls and help contexts of the import and export drivers.
#pragma once

#define IDS_IE_IMPORT_TITLE 6091   // "Select import type"
#define IDS_IE_EXPORT_TITLE 6092   // "Select export type"
#define IDS_IE_NEW_CAPTION 6098    // "[drive:][path]"
#define IDS_IE_NEW_PROMPT 6099     // "New filters path"
#define IDS_IE_INSTALLING 6100     // "Installing %s filter\nfrom %s"
#define IDS_IE_ASK_COPY 6104       // "Copy %s into the program directory?"
#define IDS_IE_ASK_REPLACE 6102    // "The %s filter is installed already. Replace it?"
#define IDS_IE_INSTALL_CAPTION 6103

// SELIMPEXP: the driver list, New and Help.
#define IDC_IE_LIST 106
#define IDC_IE_NEW 107
#define IDC_IE_HELP 108

#define HELP_IE_IMPORT 8010
#define HELP_IE_EXPORT 8011
#define HELP_IE_NEW 8061

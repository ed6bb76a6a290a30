// Resource ids of File New, Copy, Merge and Purge: the new-database options
// dialog and the texts of the commands.
#pragma once

#define IDD_DBCREATE_NAME "DBCREATE"
#define IDC_DBC_PASSWORD 115
#define IDC_DBC_DESCRIPTION 152
#define IDC_DBC_STANDARD 1001
#define IDC_DBC_COPYCONFIG 1002
#define IDC_DBC_HELP 999

#define IDS_DBC_ERROR 117               // "Error"
#define IDS_DBC_CREATE_TITLE 6000       // "Create new database"
#define IDS_DBC_CONFIG_TITLE 6001       // "Select database configuration"
#define IDS_DBC_COPY_SOURCE 6004        // "Select database to copy"
#define IDS_DBC_COPY_DEST 6005          // "Copy to new database"
#define IDS_DBC_COPYING 6006            // "Copying database %s\nto %s"
#define IDS_DBC_CANNOT_CREATE 6007      // "Cannot create %s database."
#define IDS_DBC_MERGE_SOURCE 6012       // "Select database to merge from"
#define IDS_DBC_PW_CAPTION 6026         // "Database password"
#define IDS_DBC_PW_CURRENT 6027
#define IDS_DBC_PW_NEW 6028
#define IDS_DBC_PW_AGAIN 6029
#define IDS_DBC_PW_REMOVE 6030
#define IDS_DBC_PW_CHANGED 6031
#define IDS_DBC_PW_WRONG 6032           // "Incorrect entry. Password NOT changed."
#define IDS_DBC_SAME_DATABASE 6333      // "Cannot merge the same database, ..."

// CVNWORLD.DLL: the world of one workstation.
//
// The world joins the suite's programs of one installation: the signed-in
// user with its rights, the users and groups of the installation, the
// profile settings shared by every program, the installation's folders,
// launching of programs, the launch menu and launch bar, the docking status,
// history events and the alarm timer.
//
// Inner working
// -------------
// Installation. The program directory is the folder of CVNWORLD.DLL (the
// programs and libraries lie there); the profile file is CORVANE.INI in it.
// The environment variable CVNWORLD_PROFILE, when set, names another
// profile file instead (test installations use it). Section [Installation]:
//     SharedData=<folder>    databases, calendars, post office, users
//     LocalData=<folder>     this workstation's data
//     PostOffice=<folder>    default <SharedData>\POSTOFF
//     SharedGroup=<folder>   default <SharedData>\GROUP
//     LocalGroup=<folder>    default <LocalData>\GROUP
// A relative folder is taken from the profile file's folder. Every other
// section of the file holds the programs' settings ("Contact Manager",
// "Time Manager", ...), read and written by GETCVNPROFILE*/WRITECVNPROFILE*.
// Each read looks at the file again when it changed on disk, each write is
// a read-modify-write of the whole file under a lock, replaced atomically,
// so every program of the installation sees what another wrote. The lock is
// a byte lock on a file beside it (<file>.LCK).
//
// Users and groups live in <SharedData>\USERS.DAT (format described in
// platform/cvnworld/usersfile.h). A password is kept only as a salted
// PBKDF2-HMAC-SHA256 hash; no record handed out by this library carries a
// password or its hash. Managing other users, groups, members and rights
// needs the right CVNWORLD_RIGHT_ADMIN (word 7, bit 15) of the signed-in
// user; every user may change its own full name and password.
//
// Sign-in (CREATEWORLD, first call in a process). The login name is the
// environment variable CVNWORLD_USER when set, else the desktop's user name
// (GetUserName, cut to 8 characters, upper case). When the installation has
// no users yet, a user of that name is created with every right and no
// password. An unknown name fails the sign-in. A user with a password is
// asked for it (three tries) through the password prompt (CVNDLG's
// password dialog, or the prompt installed with CVNSETPASSWORDPROMPT); a
// wrong or cancelled answer fails CREATEWORLD.
//
// Attached programs. A frame that created the world carries the window
// property "CvnWorld"; COUNTWORLDS counts the top-level windows that carry
// it, across processes.
//
// Docking status: <LocalData>\WORLD.INI, section [Docking], key iStatus
// (1 docked, -1 undocked, 0 or missing: docking not in use).
//
// Launching. Programs are started only from the program directory by full
// path, with CreateProcess (never a shell): the suite's programs
//     0 ZMACRO.EXE, 1 ZCONTACT.EXE, 2 ZWP.EXE, 3 ZTIME.EXE, 4 ZMAIL.EXE,
//     5 ZCLOCK.EXE, 6 ZDIALER.EXE, 8 ZCALC.EXE
// and the installation's launch items, section [Launch Items] of the
// profile, keys Item1, Item2, ... (until the first missing one), each
// "menu text|FILE.EXE|arguments" with a plain file name of the program
// directory. A name handed to CVNLAUNCH must be one of those file names
// (with or without .EXE); anything with a path, a drive, a device name or
// wildcards is refused. A suite program that already runs (its frame found
// by class, common/suitemsg.h) is brought to the front instead.
//
// History events. HISTORYEVENT sends the event to every frame of the
// contact program as suite message code 5 (common/suitemsg.h) and returns
// after the frame handled it.
//
// Alarm timer. KICKSTARTTIMER (frame) restarts the alarm timer of that
// frame: a WM_TIMER with id CVNWORLD_ALARMTIMER is posted at once and then
// arrives every 60 seconds; the frame checks its alarms on it.
#pragma once

#include <windows.h>

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

// Rights of a user: a row of 16-bit words of permission bits. Word 0 the
// contact program's commands, word 1 notepads and history, word 2 the time
// manager, word 3 the mail program; the others are free.
enum { CVNWORLD_RIGHTS_WORDS = 8 };
enum { CVNWORLD_RIGHT_ADMIN_WORD = 7, CVNWORLD_RIGHT_ADMIN = 0x8000 };
struct UserRightsRecord {
    uint16_t words[CVNWORLD_RIGHTS_WORDS];
};

enum {
    CVNWORLD_LOGIN_SIZE = 9,      // 8 characters and NUL
    CVNWORLD_PASSWORD_SIZE = 9,   // 8 characters and NUL
    CVNWORLD_FULLNAME_SIZE = 128,
    CVNWORLD_GROUPNAME_SIZE = 9,
    CVNWORLD_GROUPTEXT_SIZE = 64,
};

// A user as this library hands it out. `password` is always empty when read;
// on WRITE_USER or ADD_USER a non-empty `password` becomes the user's new
// password (stored hashed) and an empty one leaves the password as it was.
struct UserRecord {
    int32_t id;
    char login[CVNWORLD_LOGIN_SIZE];
    char password[CVNWORLD_PASSWORD_SIZE];
    char fullName[CVNWORLD_FULLNAME_SIZE];
    uint16_t hasPassword;  // read only: 1 when the user has a password
};

struct GroupRecord {
    int32_t id;
    char name[CVNWORLD_GROUPNAME_SIZE];
    char text[CVNWORLD_GROUPTEXT_SIZE];
};

// World: 0 on failure. Flags are kept for the callers' sake (1 or 0).
UINT WINAPI CREATEWORLD(HWND frame, LPCSTR commandLine, UINT flags);
void WINAPI DESTROYWORLD(HWND frame);   // frame may be 0
int WINAPI COUNTWORLDS(void);           // programs attached on this desktop

// Signed-in user.
int32_t WINAPI CURRENT_USER(void);      // 0 when nobody is signed in
// Login name and (second output) full name of the signed-in user.
BOOL WINAPI GETUSER(LPSTR login /*9*/, LPSTR fullName /*128, may be 0*/);
BOOL WINAPI USER_RIGHTS(int32_t user, UserRightsRecord* out);

// Users of the installation.
BOOL WINAPI USER_NAME(int32_t user, LPSTR out /*9*/);
BOOL WINAPI USER_FULLNAME(int32_t user, LPSTR out /*128*/);
int32_t WINAPI FIND_USER(LPCSTR login);            // 0 when unknown
BOOL WINAPI READ_USER(int32_t user, UserRecord* out);
BOOL WINAPI WRITE_USER(const UserRecord* user);    // by id
int32_t WINAPI ADD_USER(const UserRecord* user, const UserRightsRecord* rights);  // 0 on failure
BOOL WINAPI DELETE_USER(int32_t user);
BOOL WINAPI SET_USER_RIGHTS(int32_t user, const UserRightsRecord* rights);
// In the order of the users file; 0 at the end.
int32_t WINAPI FIRST_USER(UserRecord* out);
int32_t WINAPI NEXT_USER(int32_t previous, UserRecord* out);
BOOL WINAPI USER_HASPASSWORD(int32_t user);
// Nonzero when the text is the user's password (a user without one
// matches only the empty text).
BOOL WINAPI CHECK_USER_PASSWORD(int32_t user, LPCSTR password);
// Asks for the user's password through the password prompt and checks it.
BOOL WINAPI ASK_USER_PASSWORD(HWND owner, int32_t user);
// Sets or (with "") removes the password.
BOOL WINAPI SET_USER_PASSWORD(int32_t user, LPCSTR password);

// Groups.
int32_t WINAPI FIND_GROUP(LPCSTR name);
BOOL WINAPI READ_GROUP(int32_t group, GroupRecord* out);
int32_t WINAPI FIRST_GROUP(GroupRecord* out);
int32_t WINAPI NEXT_GROUP(int32_t previous, GroupRecord* out);
int32_t WINAPI ADD_GROUP(const GroupRecord* group);
BOOL WINAPI DELETE_GROUP(int32_t group);
// Members as user ids, in the order they were added; 0 at the end.
int32_t WINAPI FIRST_GROUP_MEMBER(int32_t group);
int32_t WINAPI NEXT_GROUP_MEMBER(int32_t group, int32_t previous);
BOOL WINAPI ADD_GROUP_MEMBER(int32_t group, int32_t user);
BOOL WINAPI REMOVE_GROUP_MEMBER(int32_t group, int32_t user);

// Password prompt: fills password (size bytes with the NUL) and answers
// nonzero, or 0 when cancelled. Installing 0 restores the default prompt.
typedef BOOL(CALLBACK* CvnPasswordPrompt)(HWND owner, LPCSTR login, LPCSTR fullName,
                                          LPSTR password, int size);
void WINAPI CVNSETPASSWORDPROMPT(CvnPasswordPrompt prompt);

// Profile. GETCVNPROFILESTRING copies the value, or the default when the key
// is missing, cut to size - 1 characters; answers the length copied.
// WRITECVNPROFILESTRING (0, 0, 0) flushes (every write is on disk at once).
// A NULL value removes the key.
int WINAPI GETCVNPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size);
int32_t WINAPI GETCVNPROFILEINT(LPCSTR section, LPCSTR key, int32_t def);
BOOL WINAPI WRITECVNPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR value);
BOOL WINAPI WRITECVNPROFILEINT(LPCSTR section, LPCSTR key, int32_t value);

// Folders, without a trailing backslash. Nonzero when known and it fits in
// size bytes; otherwise out is set to "" (a path is never cut).
BOOL WINAPI GETCVNPROGRAMPATH(LPSTR out, int size);
BOOL WINAPI GETCVNLOCALDATAPATH(LPSTR out, int size);
BOOL WINAPI GETCVNSHAREDDATAPATH(LPSTR out, int size);
BOOL WINAPI GETCVNPOSTOFFICEPATH(LPSTR out, int size);
BOOL WINAPI GETCVNLOCALGROUPPATH(LPSTR out, int size);
BOOL WINAPI GETCVNSHAREDGROUPPATH(LPSTR out, int size);

// Docking status: 1 docked, -1 undocked, 0 docking not in use.
int WINAPI CVNDOCKSTATUS(void);
BOOL WINAPI SETCVNDOCKSTATUS(int status);

// Launching. program: a program number in the low word of a pointer whose
// upper bits are 0 (MAKEINTRESOURCE style), or a program file name.
// show: SW_ value (1 normal, 7 minimised without activation). Answers
// nonzero once the program runs (started, or brought to the front); on
// failure 0 with the reason as the last error: ERROR_INVALID_NAME (no
// program of the installation), ERROR_FILE_NOT_FOUND (not installed),
// ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ERROR_PROCESS_ABORTED (it ended
// before it was ready), ERROR_TIMEOUT, or what CreateProcess gave.
BOOL WINAPI CVNLAUNCH(LPCSTR program, LPCSTR commandLine, int show);
// CVNLAUNCH for a launch the user asked for: on failure a message box over
// owner names the program and the reason ("Unable to start Word Processor
// (ZWP.EXE): it is not installed: ..."); the last error is kept.
BOOL WINAPI CVNLAUNCHSAY(HWND owner, LPCSTR program, LPCSTR commandLine, int show);

// Launch pop-up description. An entry with command id 0 is a separator.
// Entries beyond count are not read.
struct LaunchMenuEntry {
    uint16_t commandId;
    uint16_t program;
    uint16_t reserved;     // 0
    LPCSTR accelerator;    // "F6", "" or 0
};
struct LaunchMenuDesc {
    uint16_t firstUserId;  // command id of the first launch item
    uint16_t count;
    const LaunchMenuEntry* entries;
};
// The pop-up with the programs of the description, then (after a separator)
// the installation's launch items with ids firstUserId, firstUserId+1 ...
HMENU WINAPI CREATELAUNCHMENU(UINT reserved, UINT callingProgram, const LaunchMenuDesc* desc);
// Both tell the user of a failed start as CVNLAUNCHSAY does, over the
// active window.
BOOL WINAPI LAUNCHFROMMENU(UINT reserved, UINT program);
// Launch item index (command id minus firstUserId); an index that names no
// item does nothing and answers 0 (silently: frames hand every unknown
// command id here).
BOOL WINAPI LAUNCHFROMMENUUSER(int index);

// Launch bar: a child of the frame with one button per program. It sends
// the frame WM_COMMAND (id, lParam = help text of the button under the
// mouse, "" when it leaves) and starts the program on a click. Its size is
// width x CVNWORLD_LAUNCHBAR_HEIGHT; the frame places it.
enum { CVNWORLD_LAUNCHBAR_HEIGHT = 24 };
struct LaunchBarEntry {
    uint16_t program;
    uint16_t reserved;  // 0
};
struct LaunchBarDesc {
    uint16_t width;     // 160: pixels
    uint16_t reserved;  // 0
    uint16_t count;
    const LaunchBarEntry* entries;
};
HWND WINAPI CREATELAUNCHBAR(HINSTANCE instance, HWND frame, UINT id, const LaunchBarDesc* desc);

// History events: event is a HistoryEvent (63-byte header + data, see
// common/suitemsg.h); its length is 63 + the data length at offset 61.
// Delivered to the contact program (suite message code 5, request kind 8
// with the card window, or kind 150 with a database file name) before the
// call returns. Nonzero when a contact program frame took it.
BOOL WINAPI HISTORYEVENT(HWND card, const void* event);
BOOL WINAPI HISTORYEVENTTODB(LPCSTR database, const void* event);

// Alarm timer.
enum { CVNWORLD_ALARMTIMER = 0x5741 };
void WINAPI KICKSTARTTIMER(HWND frame);

#ifdef __cplusplus
}
#endif

// Small item dialogs: the group members (SELUSERS, SelUsersDlgProc) and
// the choice of another user (SELUSER, SELECTUSER) with the password of
// the user chosen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace timemgr {

// Runs the group members dialog on an AppUserList (count, notify flag,
// 13-byte entries with the login name at 4); on OK the list holds the
// users selected, count x 13 + 17 bytes. noNotify disables the notify box.
// 1 on OK, 0 on Cancel (the list unchanged).
int SelectMembersDialog(HWND owner, std::vector<uint8_t>* list, bool noNotify);
extern "C" INT_PTR CALLBACK SelUsersDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The Select User dialog on the shown user: every user but the signed-in
// one, whose own button chooses oneself. A user other than oneself and the
// shown one who has a password must give it (the world library's check);
// a wrong answer or Cancel keeps the shown user. Returns the user now shown.
std::string ViewSelectUserDialog(HWND owner, const std::string& shown);
// Asks for the user's password through the world library's hashed check;
// nonzero when it matched.
int ViewAskUserPassword(HWND owner, const std::string& user);
// Nonzero when the user exists and has a password.
int ViewUserHasPassword(const std::string& user);
extern "C" INT_PTR CALLBACK SELECTUSER(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr

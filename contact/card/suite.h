// Suite messages of the contact program, its help hook and its link store.
#pragma once

#include <windows.h>

#include "common/suitemsg.h"
#include "platform/cvnmail.h"

namespace contact {

bool FrameRegisterMessages(HWND frame);
void FrameAnnounceStart(HWND frame);
void FrameAnnounceExit(HWND frame);
// A suite message that reached the frame; the result is the message result.
LRESULT FrameOnSuiteMessage(HWND frame, const suitemsg::Received& in);
// Code 0: fills the answer when the query asks for the contact program.
LRESULT FrameAnswerPresenceQuery(HWND frame, const suitemsg::Received& in);
// The unread count of the mailbox for the status panel: -1 while the mail
// program checks for new mail (code 15 answered busy), else the count of
// the mail library (-1 on its error).
int FrameAskUnreadMail(HWND frame, HMAILBOX mailbox);

// Help stack and the F1 hook of dialogs and menus.
void FrameCreateHelp(HWND frame);
void FrameDestroyHelp();
void FrameShowHelp();
extern "C" LRESULT CALLBACK HELPMSGFILTER(int code, WPARAM wParam, LPARAM lParam);

void FrameOpenLinkStore();
void FrameCloseLinkStore();

}  // namespace contact

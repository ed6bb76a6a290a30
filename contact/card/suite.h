// Suite messages of the contact program, its help hook and its link store.
#pragma once

#include <windows.h>

#include "common/suitemsg.h"

namespace contact {

bool FrameRegisterMessages(HWND frame);
void FrameAnnounceStart(HWND frame);
void FrameAnnounceExit(HWND frame);
// A suite message that reached the frame; the result is the message result.
LRESULT FrameOnSuiteMessage(HWND frame, const suitemsg::Received& in);
// Code 0: fills the answer when the query asks for the contact program.
LRESULT FrameAnswerPresenceQuery(HWND frame, const suitemsg::Received& in);

// Help stack and the F1 hook of dialogs and menus.
void FrameCreateHelp(HWND frame);
void FrameDestroyHelp();
void FrameShowHelp();
extern "C" LRESULT CALLBACK HELPMSGFILTER(int code, WPARAM wParam, LPARAM lParam);

void FrameOpenLinkStore();
void FrameCloseLinkStore();

}  // namespace contact

// Macros in the mail program: commands the user ran, reported to the
// macro recorder, and the request blocks windows answer (child message
// 1079: wParam the request type, lParam a global block).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "common/talk.h"
#include "mail/logic/texts.h"
#include "platform/cvnmail.h"

namespace zmail {

enum MacroRequestType : UINT { kRequestCommand = 2, kRequestConvert = 3, kRequestObject = 4 };
enum MacroStatus : UINT { kMacroDone = 0, kMacroFailed = 2 };

// The frame's mail context (frame message 1073).
HMAILCONTEXT MailContextOf(HWND frame);
// Reports a command with its argument format and values (MacroArgFormat).
void MailRecordCommand(HWND frame, uint32_t id, std::string_view format = "",
                       std::initializer_list<talk::EventValue> values = {});
// Runs f on the call (request id, command, arguments) of a type 2 or 4
// block while the block is locked; false when it cannot be read.
bool WithMacroCall(LPARAM block, const std::function<void(const talk::CallView&)>& f);
// A NUMBER argument, or nothing.
std::optional<double> NumberArgument(const talk::CallView& call, size_t index);
// FilterMailOn with a number first: the filter its four arguments (kind,
// text, date from, date to) describe; kinds outside 1-4 become 0, the text
// is cut to 127 characters and the dates are put in order.
std::optional<ViewFilter> FilterOfMacroCall(const talk::CallView& call);

// Answers a request of a window (child message 1079) with exactly one
// reply: an object request (type 4) by its property's number, or "unknown";
// a command (type 2) by its status, or "bad command" when `command` gives
// nothing. Other types are not answered here.
void AnswerMacroRequest(HWND frame, WPARAM type, LPARAM block,
                        const std::function<std::optional<double>(uint32_t property)>& property,
                        const std::function<std::optional<UINT>(const talk::CallView& call)>& command);

}  // namespace zmail

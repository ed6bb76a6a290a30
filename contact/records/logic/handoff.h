// The execute strings handed to the word processor (ZWP) and the mail
// program (ZMAIL) on their COMMAND topics. The closing word is "Close" when
// the receiver was running already and "Exit" when it was started for the
// hand-off, so that a program started here ends after the merge.
#pragma once

#include <string>

namespace contact::handoff {

// "[Select<document>()][FileMerge<action>()][File<closing>()]".
std::string WpMergeText(const std::string& document, const std::string& action, bool wasRunning);
// "[Mail<action>()][File<closing>()]".
std::string MailMergeText(const std::string& action, bool wasRunning);

}  // namespace contact::handoff

#include "contact/records/logic/handoff.h"

namespace contact::handoff {
namespace {

const char* Closing(bool wasRunning) { return wasRunning ? "Close" : "Exit"; }

}  // namespace

std::string WpMergeText(const std::string& document, const std::string& action, bool wasRunning) {
    return "[Select" + document + "()][FileMerge" + action + "()][File" + Closing(wasRunning) + "()]";
}

std::string MailMergeText(const std::string& action, bool wasRunning) {
    return "[Mail" + action + "()][File" + Closing(wasRunning) + "()]";
}

}  // namespace contact::handoff

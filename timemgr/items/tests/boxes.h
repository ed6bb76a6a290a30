// The item dialog tests' message boxes: each is answered OK and its text
// kept in order.
#pragma once

#include <string>
#include <vector>

#include "platform/cvnmsg.h"

namespace itemtest {

inline std::vector<std::string> g_boxes;

inline int CALLBACK AnswerBoxes(const CvnMsgShown* shown, void*) {
    g_boxes.push_back(shown->text ? shown->text : "");
    return IDOK;
}

}  // namespace itemtest

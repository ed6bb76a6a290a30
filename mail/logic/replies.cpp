/*
 * Builds what a reply or forward shows and the text of a read receipt. Quotes decides alone
 * whether an opened item gets a prefix, so subject, text and shift agree; the receipt measures its
 * fixed wording first and then cuts the two outside texts into what remains.
 */
#include "mail/logic/replies.h"

#include <algorithm>
#include <cstdio>

namespace zmail {

namespace {

bool Quotes(Opening how, bool stored) { return !stored && (how == Opening::Reply || how == Opening::Forward); }

std::string SubjectLine(const ReceiptFacts& f, const std::string& about) {
    if (f.phone) return "Phone Message: from " + about + "\n";
    return about.empty() ? "Message Subject:\r\n" : "Message Subject: " + about + "\r\n";
}

std::string ReadLine(const ReceiptFacts& f) {
    return "Message Read by: " + f.reader + " on " + f.readDate + " " + f.readTime + "\r\n";
}

std::string SentLine(const ReceiptFacts& f, const std::string& sender) {
    return "Message Sent by: " + sender + " on " + f.sentDate + " " + f.sentTime + "\r\n";
}

}  // namespace

std::string OpenedSubject(Opening how, bool stored, const std::string& subject) {
    if (!Quotes(how, stored)) return subject;
    return (how == Opening::Reply ? "RE: " : "FWD: ") + subject;
}

std::string OpenedText(Opening how, bool stored, const std::string& text) {
    return Quotes(how, stored) ? kOriginalSeparator + text : text;
}

size_t OpenedTextShift(Opening how, bool stored) {
    // The terminating zero is not counted, so this equals the length OpenedText adds.
    return Quotes(how, stored) ? sizeof kOriginalSeparator - 1 : 0;
}

std::string CutName(const std::string& name, size_t room) {
    std::string out = name.substr(0, std::min(name.size(), room));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The subject is measured as "x" less 1 because an empty one takes a shorter wording without the
// blank.
std::string ReceiptText(const ReceiptFacts& f, size_t limit) {
    // The fixed parts with both outside texts empty, then the room shared:
    // the sender's name takes at most half, the subject the rest.
    size_t fixed = SubjectLine(f, "x").size() - 1 + ReadLine(f).size() + SentLine(f, "").size();
    if (fixed > limit) return {};
    size_t room = limit - fixed;
    // With room 100, a sender of 70 and a subject of 80 get 50 each; a subject of 20 leaves the
    // sender all 70.
    size_t senderRoom = std::min(f.sender.size(), room / 2);
    std::string about = CutName(f.about, room - senderRoom);
    std::string sender = CutName(f.sender, room - about.size());
    std::string text = SubjectLine(f, about) + ReadLine(f) + SentLine(f, sender);
    return text.size() <= limit ? text : std::string();
}

}  // namespace zmail

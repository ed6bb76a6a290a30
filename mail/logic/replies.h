// What an item form shows for an item it opens, and the text of a read
// receipt, without windows: the address lists, subject and text of a reply
// or a forward, and the receipt's lines cut to its fixed block.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zmail {

// How the form opens an item (the command that opened it).
enum class Opening { Show, Reply = 226, Forward = 227 };

// Put in front of a replied or forwarded text (text 572).
inline constexpr char kOriginalSeparator[] = "\n\n\n\n---------- start of original message ----------\n\n";

template <class Address>
struct FormLists {
    std::vector<Address> to, cc, bcc;
};

// The form's lists for an opened item. A reply of an item that is not a
// stored one goes to the sender alone; otherwise To keeps the recipients
// (none for a forward) and Cc the Cc entries. A stored item shows no Bcc.
template <class Address>
FormLists<Address> OpenedLists(Opening how, bool stored, const Address* sender, const std::vector<Address>& to,
                               const std::vector<Address>& cc, const std::vector<Address>& bcc) {
    FormLists<Address> out;
    if (how == Opening::Reply && !stored) {
        if (sender) out.to.push_back(*sender);
    } else {
        if (how != Opening::Forward) out.to = to;
        out.cc = cc;
    }
    if (!stored) out.bcc = bcc;
    return out;
}

// "RE: " or "FWD: " in front of a replied or forwarded subject.
std::string OpenedSubject(Opening how, bool stored, const std::string& subject);
// The separator in front of a replied or forwarded text.
std::string OpenedText(Opening how, bool stored, const std::string& text);
// The length put in front of the text (attachment positions move by it).
size_t OpenedTextShift(Opening how, bool stored);

// A read receipt is built in blocks of kReceiptBlock bytes. The item's own
// texts (its subject or caller and its sender's name) come from another
// user and are cut so that the lines fit the room; the reader's line is
// ours and never cut.
inline constexpr size_t kReceiptBlock = 1024;

struct ReceiptFacts {
    bool phone = false;          // a phone message: its caller; a note: its subject
    std::string about;           // the subject or the caller (empty: none)
    std::string reader, readDate, readTime;
    std::string sender, sentDate, sentTime;
};
// The receipt's text, at most `room` bytes ("" when even the fixed parts
// do not fit).
std::string ReceiptText(const ReceiptFacts& f, size_t room);

// A name cut to at most `room` bytes (at a character, never inside a
// trailing blank).
std::string CutName(const std::string& name, size_t room);

}  // namespace zmail

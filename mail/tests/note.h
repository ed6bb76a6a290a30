// A note of the tests: its header and body records in buffers of the
// mail store's sizes, from the signed-in user to one addressee.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/cvnmail.h"

namespace zmail {

struct TestNote {
    alignas(8) uint8_t header[MAIL_HEADER_BUFFER] = {};
    alignas(8) uint8_t body[MAIL_BODY_BUFFER + 1] = {};

    // identity 0 lets the store choose one; a mailbox keeps each identity once.
    TestNote(const std::string& to, const std::string& subject, int32_t date, int16_t time = 0,
             uint32_t identity = 0) {
        MailItemHeader* h = Header();
        uint8_t* p = header + MAIL_HEADER_FIXED;
        h->status = MAIL_STATUS_NEW;
        h->date = date;
        h->time = time;
        std::memcpy(h->identity, &identity, sizeof identity);
        h->recipients = reinterpret_cast<MailAddress*>(p);
        p += MAKE_ADDRESS(MAIL_ADDR_RECIPIENT, MAIL_ADDRFLAG_USER, to.c_str(), to.c_str(),
                          reinterpret_cast<MailAddress*>(p), 512);
        h->recipientCount = 1;
        h->subject = reinterpret_cast<char*>(p);
        std::memcpy(p, subject.c_str(), subject.size() + 1);
        p += subject.size() + 1;
        h->size = static_cast<uint32_t>(p - header);
        MailItemBody* b = Body();
        auto* part = reinterpret_cast<MailTextPart*>(body + MAIL_BODY_FIXED);
        char* text = reinterpret_cast<char*>(body + MAIL_BODY_FIXED + MAIL_TEXTPART_FIXED);
        std::memcpy(text, "text", 5);
        part->text = text;
        b->text = part;
        b->textLength = 4;
        b->size = MAIL_BODY_FIXED + MAIL_TEXTPART_FIXED + 5;
    }
    MailItemHeader* Header() { return reinterpret_cast<MailItemHeader*>(header); }
    MailItemBody* Body() { return reinterpret_cast<MailItemBody*>(body); }
};

}  // namespace zmail

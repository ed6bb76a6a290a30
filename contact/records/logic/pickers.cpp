// The field picker's fields and the contact-name choice.
#include "contact/records/logic/pickers.h"

#include <cstring>

#include "contact/card/logic/fieldmap.h"

namespace contact {

std::vector<int> SelFieldChoices(const cvndb::DbHeader& h, bool indexedOnly, bool restricted) {
    std::vector<int> fields;
    for (int f = 0; f < FieldsOfLevel(h.config.level); ++f) {
        const cvndb::FieldDef& d = h.config.fields[f];
        if (f == kSurnameField) continue;
        if (indexedOnly && !(d.options & cvndb::kFieldIndexed)) continue;
        if (restricted && (d.attributes & kAttrHidden)) continue;
        fields.push_back(f);
    }
    return fields;
}

std::string SelFieldLine(const cvndb::DbHeader& h, int field) {
    const cvndb::FieldDef& d = h.config.fields[field];
    // The name may fill its whole array with no zero at the end, so the length is bounded by the
    // array.
    return std::to_string(field + 1) + ":\t" + std::string(d.name, strnlen(d.name, sizeof d.name));
}

// The order of the tests decides: with kContactNoName a leading blank stays on the name, otherwise
// it beats both search bits, and by first name beats by last. Option 0x01 with " Smith" cuts the
// name to "Smith" and gives the surname key.
int SelContactChoice(uint8_t option, std::string& name) {
    if (option & kContactNoName) return kContactNameField;
    if (!name.empty() && name[0] == ' ') {
        name.erase(0, 1);
        return kSurnameField;
    }
    if (option & kContactByFirst) return kContactNameField;
    if (option & kContactByLast) return kSurnameField;
    return kContactSearchAsk;
}

}  // namespace contact

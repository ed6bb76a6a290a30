// Window-free rules of the small pickers: the fields the field picker
// offers and the contact-name choice from the database's contact options.
#pragma once

#include <string>
#include <vector>

#include "platform/cvndb.h"

namespace contact {

// The database's contact search byte: bit 0 by first name, bit 1 by last
// name, neither: ask; 0x10 the contact name is no name field.
constexpr size_t kContactSearchOption = 4;  // in DbConfig::options
constexpr uint8_t kContactByFirst = 0x01, kContactByLast = 0x02, kContactNoName = 0x10;
// The selected-records box's default: all contacts, the primary contact
// only, neither: the criteria's last choice.
constexpr size_t kSelectedContactsOption = 2;  // in DbConfig::options
constexpr uint8_t kContactsAll = 0x01, kContactsPrimary = 0x02;

// The fields of the field picker in order: every field of the database's
// level but the surname key, with the indexed option only when asked,
// without hidden fields on a card opened with the restricted password.
std::vector<int> SelFieldChoices(const cvndb::DbHeader& h, bool indexedOnly, bool restricted);
// Its line for a field: "%d:\t%s" with the number from 1.
std::string SelFieldLine(const cvndb::DbHeader& h, int field);

// The contact search of a name: 2 by first name (the contact name field),
// 37 by last name (the surname key), 0 when the user is to be asked. A
// leading blank asks for the last name and is taken off the name.
constexpr int kContactSearchAsk = 0;
int SelContactChoice(uint8_t option, std::string& name);

}  // namespace contact

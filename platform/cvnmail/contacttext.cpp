#include "platform/cvnmail/contacttext.h"

namespace mail {

std::vector<std::string> ContactListTexts(std::string_view bytes) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos) end = bytes.size();
        out.emplace_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string ContactText(std::string_view names, std::string_view values, size_t room) {
    const std::vector<std::string> name = ContactListTexts(names), value = ContactListTexts(values);
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i].empty()) continue;
        std::string line = i < name.size() && !name[i].empty() ? name[i] + ": " + value[i] : value[i];
        line += "\r\n";
        if (text.size() + line.size() + 1 > room) break;
        text += line;
    }
    return text;
}

}  // namespace mail

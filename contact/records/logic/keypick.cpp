// The keyword picker's rows over the keyword index by text.
#include "contact/records/logic/keypick.h"

#include <cstring>

#include "contact/card/logic/textcase.h"

namespace contact {

namespace {

constexpr int kByText = 1;
constexpr size_t kTextMax = 16;

std::optional<KeyPickRow> Found(uint32_t entry, const cvndb::KeywordImage& k) {
    if (!entry || k.text[0] == ' ' || k.text[0] == '\0') return std::nullopt;
    return KeyPickRow{entry, std::string(k.text, strnlen(k.text, sizeof k.text))};
}

std::optional<KeyPickRow> FindNotBelow(HDB db, const std::string& text) {
    cvndb::KeywordImage key{}, got{};
    std::memcpy(key.text, text.data(), text.size() < kTextMax ? text.size() : kTextMax);
    return Found(FIND_KEYWORD(db, &got, &key, kByText), got);
}

char First(const std::string& text) { return text.empty() ? '\0' : ToUpperAnsi(text[0]); }

}  // namespace

std::optional<KeyPickRow> KeyPickFirstFrom(HDB db, const std::string& from) {
    // Nothing below "!": texts that begin with a blank stay out.
    return FindNotBelow(db, from.empty() || from < "!" ? std::string("!") : from);
}

std::optional<KeyPickRow> KeyPickAfter(HDB db, const KeyPickRow& row) {
    std::string key = row.text;
    if (key.size() >= kTextMax) {
        key.resize(kTextMax);
        key.back() = static_cast<char>(static_cast<unsigned char>(key.back()) + 1);
    } else {
        key += ' ';
    }
    return FindNotBelow(db, key);
}

std::optional<KeyPickRow> KeyPickBefore(HDB db, const KeyPickRow& row) {
    cvndb::KeywordImage k{};
    if (READ_KEYWORD(db, &k, row.entry, kByText) != cvndb::kDbOk) return std::nullopt;
    if (!FIND_NEXTKEYWORD(db, &k, kByText, 0) || k.text[0] == ' ') return std::nullopt;
    return FindNotBelow(db, std::string(k.text, strnlen(k.text, sizeof k.text)));
}

void KeyPickWindow::FillFrom(const std::string& from) {
    rows_.clear();
    for (auto r = KeyPickFirstFrom(db_, from); r && static_cast<int>(rows_.size()) < size_; r = KeyPickAfter(db_, *r))
        rows_.push_back(*r);
}

void KeyPickWindow::FillEndingAt(const std::string& from) {
    auto top = KeyPickFirstFrom(db_, from);
    if (!top) {
        // Past the last text: the last page of the index.
        while (LineDown()) {
        }
        return;
    }
    for (int i = 1; i < size_; ++i) {
        auto up = KeyPickBefore(db_, *top);
        if (!up) break;
        top = up;
    }
    FillFrom(top->text);
}

bool KeyPickWindow::LineUp() {
    if (rows_.empty()) return false;
    auto r = KeyPickBefore(db_, rows_.front());
    if (!r) return false;
    rows_.insert(rows_.begin(), *r);
    if (static_cast<int>(rows_.size()) > size_) rows_.pop_back();
    return true;
}

bool KeyPickWindow::LineDown() {
    if (rows_.empty()) return false;
    auto r = KeyPickAfter(db_, rows_.back());
    if (!r) return false;
    rows_.push_back(*r);
    if (static_cast<int>(rows_.size()) > size_) rows_.erase(rows_.begin());
    return true;
}

int KeyPickWindow::PageUp(int selected) {
    int left = size_ - 1;
    while (left > 0 && LineUp()) --left;
    const int s = selected - left;
    return s < 0 ? 0 : s;
}

int KeyPickWindow::PageDown(int selected) {
    int left = size_ - 1;
    // A window not yet full takes no lines: it has the whole rest already.
    while (left > 0 && static_cast<int>(rows_.size()) == size_ && LineDown()) --left;
    const int last = static_cast<int>(rows_.size()) - 1;
    const int s = selected + left;
    return s > last ? last : s;
}

bool KeyPickWindow::Begins(int row, char c) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) && First(rows_[static_cast<size_t>(row)].text) == c;
}

int KeyPickWindow::TypeAhead(int selected, char c) {
    if (static_cast<unsigned char>(c) < ' ' || rows_.empty()) return selected;
    c = ToUpperAnsi(c);
    const int count = static_cast<int>(rows_.size());
    const int s = selected < 0 || selected >= count ? 0 : selected;
    const char t = First(rows_[static_cast<size_t>(s)].text);
    if (t == c) {
        if (Begins(s + 1, c)) return s + 1;
        if (s == count - 1) {
            auto after = KeyPickAfter(db_, rows_.back());
            if (after && First(after->text) == c) {
                LineDown();
                return static_cast<int>(rows_.size()) - 1;
            }
        }
        // Back to the first of the run of texts beginning with c.
        int run = s;
        while (Begins(run - 1, c)) --run;
        if (run == 0) {
            auto before = KeyPickBefore(db_, rows_.front());
            if (before && First(before->text) == c) {
                FillFrom(std::string(1, c));
                return 0;
            }
        }
        return run;
    }
    const std::string letter(1, c);
    if (COLLATE_CHARS(static_cast<unsigned char>(c), static_cast<unsigned char>(t)) < 0) {
        if (COLLATE_CHARS(static_cast<unsigned char>(c), static_cast<unsigned char>(First(rows_.front().text))) > 0) {
            for (int i = 0; i < count; ++i)
                if (Begins(i, c)) return i;
            return s;
        }
        FillFrom(letter);
        return 0;
    }
    for (int i = s + 1; i < count; ++i)
        if (Begins(i, c)) return i;
    FillEndingAt(letter);
    return rows_.empty() ? -1 : static_cast<int>(rows_.size()) - 1;
}

}  // namespace contact

// What the converter's tests share: a scratch folder, a screen backend
// that answers every box (and keeps what each showed), a record manager
// that passes calls on to ours and lets a test step in, and a Conv over
// them with the store's environment and the system's file system.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbconvert/btrieve.h"
#include "dbconvert/conv.h"
#include "dbconvert/convert.h"
#include "dbconvert/estimate.h"
#include "dbconvert/fs.h"
#include "dbconvert/recmgr/recmgr.h"
#include "dbconvert/tui/backend.h"
#include "dbconvert/tui/conkeys.h"
#include "dbconvert/tui/tui.h"
#include "store/env.h"
#include "store/scramble.h"
#include "tools/mkolddb/oldfix.h"
#include "scratch.h"

namespace convtest {

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }
inline void Touch(const std::string& path) { std::ofstream(path, std::ios::binary); }

// The characters of one screen row, from col, n cells.
inline std::string Row(const tui::TuiScreen& s, int row, int col = 0, int n = tui::kScreenColumns) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>(s.at(col + i, row).ch);
    return out;
}

// Answers every box that waits for a key (Enter unless the test queued
// other answers) and keeps the text of each error box and the whole
// screen it stood on. Keys queued with key() come at the next poll.
class BoxBackend final : public tui::TuiBackend {
public:
    void Present(const tui::TuiScreen& s) override { shown = s; }
    bool WaitInput(uint32_t ms) override {
        if (ms < 1000) return false;
        std::string screen;
        for (int r = 0; r < tui::kScreenRows; ++r) screen += Row(shown, r) + "\n";
        screens.push_back(screen);
        boxes.push_back(ErrorBoxText());
        const uint16_t vk = answers.empty() ? tui::vk::kReturn : answers.front();
        if (!answers.empty()) answers.pop_front();
        key(vk, vk == tui::vk::kReturn ? 13 : vk == tui::vk::kEscape ? 27 : static_cast<char16_t>(vk + 32));
        return true;
    }
    bool ReadInput(tui::TuiInputRecord& r) override {
        if (pending_.empty()) return false;
        r = pending_.front();
        pending_.pop_front();
        return true;
    }
    bool HasMouse() const override { return false; }

    void key(uint16_t vk, char16_t ch) {
        tui::TuiInputRecord r;
        r.virtualKey = vk;
        r.character = ch;
        pending_.push_back(r);
        r.keyDown = false;
        pending_.push_back(r);
    }
    // The error box's line (row 11, from the sixth column inside its frame).
    std::string ErrorBoxText() const {
        const std::string top = Row(shown, 9);
        const size_t left = top.find('\xDA'), right = top.find('\xBF', left + 1);
        if (left == std::string::npos || right == std::string::npos || right < left + 6) return {};
        std::string t = Row(shown, 11, static_cast<int>(left + 6), static_cast<int>(right - left - 6));
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }

    tui::TuiScreen shown;
    std::vector<std::string> boxes;    // one per box that waited
    std::vector<std::string> screens;  // the screen each box stood on
    std::deque<uint16_t> answers;      // virtual keys for the next boxes

private:
    std::deque<tui::TuiInputRecord> pending_;
};

// Our record manager, with a log of the calls and a hook a test can step
// in with: it sees each call with the count of that operation so far (from
// 1) and answers a status of its own, or -1 to pass the call on.
class HookedManager final : public recmgr::RecordManager {
public:
    struct Logged {
        int operation;
        std::vector<uint8_t> key;  // up to 32 bytes of the key buffer as passed
        size_t keyLength;
        int status;
    };
    bool start() override {
        ++starts;
        return inner.start();
    }
    int call(recmgr::RmCall& c) override {
        const int nth = ++counts[c.operation];
        Logged l{c.operation, {}, c.keyLength, 0};
        if (c.key) {
            const auto* k = static_cast<const uint8_t*>(c.key);
            l.key.assign(k, k + std::min<size_t>(c.keyLength, 32));
        }
        l.status = hook ? hook(c, nth) : -1;
        if (l.status < 0) l.status = inner.call(c);
        log.push_back(l);
        return l.status;
    }
    std::vector<Logged> calls(int operation) const {
        std::vector<Logged> out;
        for (const Logged& l : log)
            if (l.operation == operation) out.push_back(l);
        return out;
    }

    recmgr::RecMgr inner;
    std::function<int(recmgr::RmCall&, int)> hook;
    std::vector<Logged> log;
    std::map<int, int> counts;
    int starts = 0;
};

class ConvTest : public ::testing::Test {
protected:
    ConvTest() {
        env.lock_wait = [](int) {};
        c.destDir = dir.folder("new") + sep();
        EXPECT_TRUE(conv::ConvStartRecordManager(c));
    }
    ~ConvTest() override {
        rm.hook = nullptr;  // it may hold what the test body had
        conv::ConvStopRecordManager(c);
    }

    // Writes the old database under old/<name>; answers its source path.
    std::string Old(const std::string& name, const oldfix::Database& d, std::vector<uint32_t>* positions = nullptr) {
        const std::string source = dir.folder("old") + sep() + name;
        EXPECT_TRUE(oldfix::WriteDatabase(source, d, positions));
        return source;
    }
    int Convert(const std::string& source, const std::string& password = "") {
        return conv::ConvDatabase(c, source, c.destDir, password);
    }
    std::string Dest(const std::string& name) const { return c.destDir + name; }
    // Calls of the operation that reading the old database ahead of its
    // conversion makes (the room it needs is reckoned first): a test that
    // steps in at the conversion's nth call counts that many more.
    int Ahead(const std::string& source, int operation, const std::string& password = "") {
        rm.counts.clear();
        conv::ConvOutputTally tally;
        EXPECT_TRUE(conv::ConvMeasureDatabase(c, source, password, tally));
        const int n = rm.counts[operation];
        rm.counts.clear();
        return n;
    }
    char sep() const { return fs->separator(); }

    Scratch dir;
    store::StoreEnv env;
    BoxBackend screen;
    tui::Tui tui{env.pool, env.lang, screen};
    HookedManager rm;
    std::unique_ptr<conv::ConvFs> fs = conv::ConvSystemFs();
    conv::Conv c{tui, env, rm, *fs};
};

// The data bytes of a store file's unit at offset, unscrambled with the
// key of its header's password slot (at slot, its length behind it).
inline std::vector<uint8_t> Unscrambled(const std::vector<uint8_t>& file, size_t slot, size_t offset, size_t n) {
    if (offset + n > file.size()) return {};
    std::vector<uint8_t> out(file.begin() + static_cast<std::ptrdiff_t>(offset),
                             file.begin() + static_cast<std::ptrdiff_t>(offset + n));
    store::StoreScrambleBlock(out.data(), out.size(), file.data() + slot, codec::get_u16(file.data(), slot + 17),
                              store::kUnscramble);
    return out;
}

}  // namespace convtest

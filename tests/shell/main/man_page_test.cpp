// The manual page against the option table: every option has an entry under OPTIONS and
// nothing else does, and each entry states the limits its --help states, so a limit or an
// option changed in the code cannot leave the page behind.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/main/options.h"

namespace bw::main {
namespace {

// The page's text with roff's escapes and font changes taken out: "\-\-fish" is "--fish".
std::string plain(std::string line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            if (line[i] != '"') out += line[i];
            continue;
        }
        const char next = line[++i];
        if (next == '-') out += '-';
        else if (next == 'f' && i + 1 < line.size()) ++i;  // \fB, \fI, \fR, \fP
        else if (next == '(' && i + 2 < line.size()) i += 2, out += ' ';  // \(mu, \(lq
        else out += next;
    }
    return out;
}

// A macro line's text without its macro: ".BI \-\-fish " N"" is "--fish  N".
std::string text(const std::string& line) {
    if (line.empty() || line[0] != '.') return plain(line);
    const size_t space = line.find(' ');
    return space == std::string::npos ? "" : plain(line.substr(space + 1));
}

struct Entry {
    std::set<std::string> names;  // the options its tag line names
    std::string body;             // its text, lines joined by spaces
};

// The entries of the OPTIONS section: each .TP, its tag line and the text up to the next
// .TP, .SS or .SH.
std::vector<Entry> optionEntries(std::istream& page) {
    std::vector<Entry> entries;
    std::string line;
    bool inOptions = false;
    bool tagNext = false;
    while (std::getline(page, line)) {
        if (line.rfind(".SH", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions) continue;
        if (line.rfind(".TP", 0) == 0) {
            entries.emplace_back();
            tagNext = true;
            continue;
        }
        if (line.rfind(".SS", 0) == 0) {
            tagNext = false;
            if (!entries.empty()) entries.back().body += " ";
            continue;
        }
        if (entries.empty()) continue;
        if (tagNext) {
            std::istringstream words(text(line));
            for (std::string word; words >> word;) {
                while (!word.empty() && (word.back() == ',' || word.back() == '|')) word.pop_back();
                if (word.size() > 1 && word[0] == '-') entries.back().names.insert(word);
            }
            tagNext = false;
            continue;
        }
        entries.back().body += text(line) + " ";
    }
    return entries;
}

class ManPage : public testing::Test {
protected:
    void SetUp() override {
        std::ifstream page(BW_MAN_PAGE);
        ASSERT_TRUE(page) << "cannot read " << BW_MAN_PAGE;
        entries_ = optionEntries(page);
        ASSERT_FALSE(entries_.empty()) << "no entries under OPTIONS";
    }
    std::vector<Entry> entries_;
};

TEST_F(ManPage, EveryOptionHasOneEntryAndNoEntryNamesAnOptionThereIsNot) {
    std::map<std::string, int> onPage;
    for (const Entry& entry : entries_) {
        for (const std::string& name : entry.names) ++onPage[name];
    }
    std::set<std::string> inTable;
    for (const OptionEntry& option : optionTable()) {
        for (const std::string_view name : {option.name, option.alias}) {
            if (name.empty()) continue;
            inTable.insert(std::string(name));
            EXPECT_EQ(onPage[std::string(name)], 1) << name << ": entries on the page";
        }
    }
    for (const auto& [name, count] : onPage) {
        EXPECT_TRUE(inTable.count(name)) << name << " has an entry, but the program has no such option";
    }
}

TEST_F(ManPage, EachEntryStatesTheLimitsOfItsHelp) {
    int limitsChecked = 0;
    for (const OptionEntry& option : optionTable()) {
        const std::string name(option.name);
        const Entry* entry = nullptr;
        for (const Entry& candidate : entries_) {
            if (candidate.names.count(name)) entry = &candidate;
        }
        if (!entry) continue;  // reported by the test above
        for (const std::string& limit : statedLimits(option)) {
            ++limitsChecked;
            EXPECT_NE(entry->body.find(limit), std::string::npos)
                << name << ": the help states \"" << limit << "\", the page's entry does not:\n"
                << entry->body;
        }
    }
    EXPECT_GT(limitsChecked, 0) << "no option's help names a limit: the marks are not being found";
}

}  // namespace
}  // namespace bw::main

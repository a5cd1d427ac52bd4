/*
 * Checks the settings from text to disk: parsing, the path of the file, and loading it. The
 * parsing and path tests use literals only, while the IniSettingsFile fixture gives each loading
 * test a fresh temporary folder and removes it afterwards. Both parsing and loading return the
 * settings and put warnings in a vector owned by the caller. A file that is absent yields the
 * defaults silently, whereas a path that exists but can't be read as a file yields them with a
 * warning.
 */
#include "shell/ini_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bw {
namespace {

// Filled by position in the tables, so the order of these fields must stay: nbpoisson, sansEau,
// exitOnlyOnESC.
struct Expected {
    int32_t fish, hideWater, onlyEscape;
};

// Compares the three fields separately, so a failure names the one that differs; context says
// which case it was.
void expectSettings(const SaverSettings& s, Expected e, const std::string& context) {
    EXPECT_EQ(s.nbpoisson, e.fish) << context;
    EXPECT_EQ(s.sansEau, e.hideWater) << context;
    EXPECT_EQ(s.exitOnlyOnESC, e.onlyEscape) << context;
}

TEST(IniSettings, ReadsTheParamSection) {
    struct Case {
        const char* name;
        const char* text;
        Expected expected;
    };
    // A triple of 6, 0, 0 means nothing was taken from the text. Names match in any case, blanks
    // around names and values are dropped, and "7 ; seven" is read as 7 because the comment is cut
    // first. The last case holds both ends of the 32-bit range, which are still valid.
    const Case cases[] = {
        {"empty file keeps every default", "", {6, 0, 0}},
        {"all three keys", "[param]\nnbpoisson=12\nsansEau=1\nexitOnlyOnESC=1\n", {12, 1, 1}},
        {"missing keys keep their defaults", "[param]\nsansEau=1\n", {6, 1, 0}},
        {"values read as stored, however large or negative", "[param]\nnbpoisson=5000\nsansEau=-3\n", {5000, -3, 0}},
        {"keys outside [param] are ignored", "nbpoisson=1\n[other]\nnbpoisson=2\n[param]\nsansEau=1\n[x]\nnbpoisson=3\n",
         {6, 1, 0}},
        {"names match without regard to case", "[PARAM]\nNbPoisson=4\nEXITONLYONESC=2\n", {4, 0, 2}},
        {"spaces, tabs, CRLF and a plus sign", "  [ param ]  \r\n\tnbpoisson \t=  +9 \r\n", {9, 0, 0}},
        {"comments, blank lines and unknown keys", "; note\n# note\n\n[param]\ncolour=red\nnbpoisson = 7 ; seven\n",
         {7, 0, 0}},
        {"the last of repeated keys wins", "[param]\nnbpoisson=1\nnbpoisson=2\n", {2, 0, 0}},
        {"a byte-order mark before the section", "\xEF\xBB\xBF[param]\nnbpoisson=3\n", {3, 0, 0}},
        {"the last line needs no line break", "[param]\nexitOnlyOnESC=1", {6, 0, 1}},
        {"a line without '=' is skipped", "[param]\nnbpoisson\nsansEau=1\n", {6, 1, 0}},
        {"the 32-bit extremes", "[param]\nnbpoisson=2147483647\nsansEau=-2147483648\n", {2147483647, INT32_MIN, 0}},
    };
    for (const Case& c : cases) {
        // New for each case, so a warning can't be blamed on a later text.
        std::vector<std::string> warnings;
        expectSettings(parseSettingsText(c.text, "settings.ini", warnings), c.expected, c.name);
        EXPECT_TRUE(warnings.empty()) << c.name << ": " << (warnings.empty() ? "" : warnings.front());
    }
}

TEST(IniSettings, ANonIntegerValueWarnsOnceAndKeepsTheDefault) {
    // Each is wrong in its own way: no digits, nothing at all, a fraction, trailing letters, hex,
    // out of range at either end, two signs, or two numbers. None may be read in part, so "1 2"
    // must not give 1.
    const char* const badValues[] = {"abc", "", "6.5", "12fish", "0x10", "99999999999", "-2147483649", "+-3", "--3", "1 2"};
    for (const char* value : badValues) {
        std::vector<std::string> warnings;
        const std::string text = std::string("[param]\nsansEau=1\nnbpoisson=") + value + "\n";
        const SaverSettings settings = parseSettingsText(text, "/home/u/.config/brinewhistle/settings.ini", warnings);
        // nbpoisson falls back to 6 while sansEau keeps the 1 read from the line before it.
        expectSettings(settings, {6, 1, 0}, value);
        // Ends the test before front() is called on an empty list.
        ASSERT_EQ(warnings.size(), 1u) << value;
        const std::string& line = warnings.front();
        EXPECT_NE(line.find("/home/u/.config/brinewhistle/settings.ini"), std::string::npos) << line;
        EXPECT_NE(line.find("nbpoisson"), std::string::npos) << line;
        EXPECT_NE(line.find(std::string("\"") + value + "\""), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line: " << line;
    }
    // A bad value after a good one brings back the default, not the earlier value.
    std::vector<std::string> warnings;
    expectSettings(parseSettingsText("[param]\nexitOnlyOnESC=1\nexitOnlyOnESC=yes\n", "f", warnings), {6, 0, 0},
                   "bad after good");
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(IniSettings, FindsTheFileInTheConfigFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A null stands for an unset variable, and an empty string must be treated the same way.
    // "relative/dir" is passed over for the home folder, as it would depend on the working
    // directory.
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/brinewhistle/settings.ini"},
        {nullptr, "/home/u", "/home/u/.config/brinewhistle/settings.ini"},
        {"", "/home/u", "/home/u/.config/brinewhistle/settings.ini"},
        {"relative/dir", "/home/u", "/home/u/.config/brinewhistle/settings.ini"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settingsFilePath(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

// Gives a test its own empty folder on disk.
class IniSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the fixture's tests apart within a run. The seed can be the same
        // from one run to the next, so the name alone doesn't promise a new folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("bw-ini-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, such as a folder named settings.ini that
        // would block writing the file. It is no error if there is nothing to remove.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    // Runs even after a failed ASSERT, which leaves only the test body.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(IniSettingsFile, LoadsAFileAndToleratesItsAbsence) {
    const std::string path = (folder_ / "settings.ini").string();
    std::vector<std::string> warnings;
    // SetUp made the folder but no file in it, so this is the ordinary first start with nothing
    // configured.
    expectSettings(loadSettingsFile(path, warnings), {6, 0, 0}, "missing file");
    expectSettings(loadSettingsFile("", warnings), {6, 0, 0}, "no path");
    expectSettings(loadSettingsFile((folder_ / "no" / "such" / "settings.ini").string(), warnings), {6, 0, 0},
                   "missing folder");
    // Absence is not an error: a missing file, an empty path and a missing parent folder must all
    // stay silent.
    EXPECT_TRUE(warnings.empty());

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded. A named stream would still be open, perhaps with the text in its
    // buffer.
    std::ofstream(path) << "[param]\nnbpoisson=-3\nsansEau=1\n";
    expectSettings(loadSettingsFile(path, warnings), {-3, 1, 0}, "written file");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(IniSettingsFile, AnUnreadablePathWarnsAndKeepsTheDefaults) {
    // A folder where the file should be.
    const std::filesystem::path path = folder_ / "settings.ini";
    // The path now exists but holds no readable text, which sets it apart from the missing file
    // that loads silently.
    std::filesystem::create_directories(path);
    std::vector<std::string> warnings;
    expectSettings(loadSettingsFile(path.string(), warnings), {6, 0, 0}, "folder");
    ASSERT_EQ(warnings.size(), 1u);
    // The warning must give the path, so the user can tell which file was passed over.
    EXPECT_NE(warnings.front().find(path.string()), std::string::npos) << warnings.front();
}

}  // namespace
}  // namespace bw

/*
 * Tests loading the settings from an INI file on disk: what is read, what is refused, and what is
 * reported. Each test puts something at settings.ini in a folder of its own, calls
 * loadSettingsFile and checks both the returned settings and the list of warnings. A missing file
 * silently gives the defaults, while something unsuitable at the path gives the defaults and one
 * warning.
 */
#include "shell/posix/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "support/expect_settings.h"
#include "support/utf16.h"

namespace bw::posix {
namespace {

class IniSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("bw-ini-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder's name can come back in a later run, so leftovers of an interrupted one are
        // cleared first.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(IniSettingsFile, LoadsAFileAndToleratesItsAbsence) {
    const std::string path = (folder_ / "settings.ini").string();
    // One list serves several calls, so its being empty afterwards shows that none of them warned.
    std::vector<std::string> warnings;
    expectSettings(posix::loadSettingsFile(path, warnings), {6, 0, 0}, "missing file");
    expectSettings(posix::loadSettingsFile("", warnings), {6, 0, 0}, "no path");
    expectSettings(posix::loadSettingsFile((folder_ / "no" / "such" / "settings.ini").string(), warnings), {6, 0, 0},
                   "missing folder");
    EXPECT_TRUE(warnings.empty());

    // The stream is a temporary and closes at the end of the statement, before the file is loaded.
    // The negative number is expected back as it stands, not clamped.
    std::ofstream(path) << "[param]\nnbpoisson=-3\nsansEau=1\n";
    expectSettings(posix::loadSettingsFile(path, warnings), {-3, 1, 0}, "written file");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(IniSettingsFile, AnUnreadablePathWarnsAndKeepsTheDefaults) {
    // A folder where the file should be.
    const std::filesystem::path path = folder_ / "settings.ini";
    std::filesystem::create_directories(path);
    std::vector<std::string> warnings;
    expectSettings(posix::loadSettingsFile(path.string(), warnings), {6, 0, 0}, "folder");
    // Has to stop the test on a wrong count, as front() on an empty vector is undefined.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find(path.string()), std::string::npos) << warnings.front();
}

// Anything but a small regular file is refused at once, without reading it.
TEST_F(IniSettingsFile, OnlyASmallRegularFileIsRead) {
    struct Case {
        const char* name;
        // Puts the case's object at the given path. It returns nothing, which lets the FIFO case
        // use ASSERT_EQ inside its lambda.
        std::function<void(const std::filesystem::path&)> make;
        const char* why;  // "" when the file is read
        Expected expected;
    };
    // The two lines take 8 + 12 = 20 bytes with their line ends, so 65516 semicolons make up 65536
    // bytes. They form a single comment line, which leaves the settings unchanged.
    const std::string limit(posix::kMaxSettingsFileBytes - 20, ';');  // with the two lines: exactly 64 KiB
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO", {6, 0, 0}},
        {"a link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "a character device", {6, 0, 0}},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }, "a folder", {6, 0, 0}},
        {"a 1 GiB sparse file",
         [](const std::filesystem::path& p) {
             // Valid settings come first, so a loader that read only the start would return 3
             // instead of the default 6. The stream must be closed before the file is extended,
             // which resize_file does without writing the data.
             std::ofstream(p) << "[param]\nnbpoisson=3\n";
             std::filesystem::resize_file(p, uint64_t{1} << 30);
         },
         "larger than 64 KiB", {6, 0, 0}},
        {"64 KiB and one byte",
         [&limit](const std::filesystem::path& p) { std::ofstream(p) << "[param]\nnbpoisson=3\n" << limit << ";"; },
         "larger than 64 KiB", {6, 0, 0}},
        {"exactly 64 KiB", [&limit](const std::filesystem::path& p) { std::ofstream(p) << "[param]\nnbpoisson=3\n" << limit; },
         "", {3, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = folder_ / "settings.ini";
        // The cases share one path, so the previous object goes first. For the symlink this
        // removes the link and leaves /dev/zero alone.
        std::filesystem::remove_all(path);
        c.make(path);
        std::vector<std::string> warnings;
        // A plain blocking open of the FIFO would hang here for want of a writer, and reading
        // /dev/zero would not come to an end.
        expectSettings(posix::loadSettingsFile(path.string(), warnings), c.expected, c.name);
        if (c.why[0] == '\0') {
            // The message after the check is evaluated only when it fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(warnings.empty()) << c.name << ": " << warnings.front();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_NE(warnings.front().find(path.string()), std::string::npos) << warnings.front();
        EXPECT_NE(warnings.front().find(c.why), std::string::npos) << warnings.front();
        EXPECT_NE(warnings.front().find("using the default settings"), std::string::npos) << warnings.front();
    }
}

TEST_F(IniSettingsFile, ReadsAUtf16FileAsNotepadSavesIt) {
    const std::filesystem::path path = folder_ / "settings.ini";
    // Written in binary so the encoded bytes reach the file unchanged. The lines end in a carriage
    // return and a line feed, and the carriage return must not spoil the values 1 and 9.
    std::ofstream(path, std::ios::binary) << utf16(u"[param]\r\nsansEau=1\r\nnbpoisson=9\r\n", false);
    std::vector<std::string> warnings;
    expectSettings(posix::loadSettingsFile(path.string(), warnings), {9, 1, 0}, "UTF-16 LE file");
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace bw::posix

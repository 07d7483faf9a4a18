/*
 * GoogleTest checks of the settings readers and the session registry, run against a settings file
 * inside the test root. Each fixture clears the settings first. TestEnvironment's readSetting and
 * writeSetting reach the same store the readers use. The cases cover the data directory default
 * written on first read, the lookup switches (0 off, any other integer on, and non-numbers raising
 * an AppError that names the key and the value), the refresh rate read without a range check, each
 * call re-reading the file, an unreadable store giving defaults, and counting the live session
 * lock files held with flock.
 */
#include "TestEnvironment.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/SessionRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnvironment::clearSettings(); }
};

TEST_F(SettingsTest, FirstStartWritesTheDefaultDataDirectoryAndReadsDefaults)
{
    // Before the first read the key must be absent, so the value checked below is the one written
    // on first read.
    ASSERT_FALSE(TestEnvironment::readSetting(QStringLiteral("Network Directory")).isValid());

    const QString dir = GetDataDirectory();
    // The default lies under the test root's data folder and ends with a slash.
    EXPECT_EQ(dir, TestEnvironment::root() + QStringLiteral("/data/Talvork/Quarrin Vozi/"));
    EXPECT_EQ(TestEnvironment::readSetting(QStringLiteral("Network Directory")).toString(), dir);
    // The settings file lies inside the test root's config folder.
    EXPECT_TRUE(QFileInfo(SettingsFilePath()).absoluteFilePath().startsWith(TestEnvironment::root() + "/config/"));

    EXPECT_TRUE(ComputerLookupsEnabled());
    EXPECT_TRUE(PartLookupsEnabled());
    EXPECT_TRUE(ProductLookupsEnabled());
    EXPECT_TRUE(MediaLookupsEnabled());
    EXPECT_TRUE(ServiceLookupsEnabled());
    EXPECT_EQ(GetRefreshRate(), 1);
}

TEST_F(SettingsTest, EmptyNetworkDirectoryIsReplacedByTheDefault)
{
    TestEnvironment::writeSetting(QStringLiteral("Network Directory"), QString());
    // An empty value counts as absent: the default replaces it and is written back.
    EXPECT_EQ(GetDataDirectory(), DefaultDataDirectory());
    EXPECT_EQ(TestEnvironment::readSetting(QStringLiteral("Network Directory")).toString(), DefaultDataDirectory());
}

TEST_F(SettingsTest, StoredNetworkDirectoryIsReturnedExactly)
{
    // Values come back exactly as stored. No trailing slash is added, and a comma does not split
    // the value.
    for (const QString& stored : {QStringLiteral("/srv/inventory"), QStringLiteral("/srv/inventory/"),
             QStringLiteral("/srv/shared, inventory/")}) {
        TestEnvironment::writeSetting(QStringLiteral("Network Directory"), stored);
        EXPECT_EQ(GetDataDirectory(), stored);
        EXPECT_EQ(TestEnvironment::readSetting(QStringLiteral("Network Directory")).toString(), stored);
    }
}

TEST_F(SettingsTest, NetworkControlFolderIsInsideTheDataDirectory)
{
    TestEnvironment::writeSetting(QStringLiteral("Network Directory"), QStringLiteral("/srv/inventory"));
    // ".users/" is added after a separator even when the stored folder has no trailing slash.
    EXPECT_EQ(DefaultNetFileDir(), QStringLiteral("/srv/inventory/.users/"));
}

// name is both the settings key and the test's label. read is the reader under test.
struct SwitchCase {
    const char* name;
    bool (*read)();
};

class LookupSwitchTest : public ::testing::TestWithParam<SwitchCase> {
protected:
    void SetUp() override { TestEnvironment::clearSettings(); }
};

TEST_P(LookupSwitchTest, ZeroIsOffAndEveryOtherNumberIsOn)
{
    const SwitchCase& c = GetParam();
    const QString name = QLatin1String(c.name);
    // With the key absent, the switch reads as on.
    EXPECT_TRUE(c.read()) << "absent";
    // Negative numbers count as on as well.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
    for (const auto& [stored, expected] : cases) {
        TestEnvironment::writeSetting(name, stored);
        EXPECT_EQ(c.read(), expected) << c.name << " stored as " << stored;
    }
}

TEST_P(LookupSwitchTest, TextThatIsNotANumberRaisesAnErrorNamingTheValue)
{
    const SwitchCase& c = GetParam();
    TestEnvironment::writeSetting(QLatin1String(c.name), QStringLiteral("yes"));
    try {
        c.read();
        FAIL() << "no error for " << c.name;
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String(c.name))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("yes"))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(AllSwitches, LookupSwitchTest,
    ::testing::Values(SwitchCase{"Computer Lookups", ComputerLookupsEnabled},
        SwitchCase{"Part Lookups", PartLookupsEnabled}, SwitchCase{"Product Lookups", ProductLookupsEnabled},
        SwitchCase{"Media Lookups", MediaLookupsEnabled}, SwitchCase{"Service Lookups", ServiceLookupsEnabled}),
    [](const auto& info) {
        // GoogleTest parameter names cannot hold spaces, so "Computer Lookups" becomes
        // "ComputerLookups".
        std::string name = info.param.name;
        std::erase(name, ' ');
        return name;
    });

TEST_F(SettingsTest, RefreshRateIsReadWithoutRangeCheck)
{
    // Zero, negative and large values all come back unchanged.
    for (int stored : {0, 10, -5, 86400}) {
        TestEnvironment::writeSetting(QStringLiteral("Refresh Rate"), stored);
        EXPECT_EQ(GetRefreshRate(), stored);
    }
}

TEST_F(SettingsTest, RefreshRateThatIsNotA32BitNumberRaises)
{
    // "1.5" is not an integer, and "4294967296" (2^32) does not fit in 32 bits.
    for (const QString& stored : {QStringLiteral("abc"), QStringLiteral("1.5"), QStringLiteral("4294967296")}) {
        TestEnvironment::writeSetting(QStringLiteral("Refresh Rate"), stored);
        try {
            GetRefreshRate();
            ADD_FAILURE() << "no error for " << stored.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Refresh Rate")));
            EXPECT_TRUE(e.message().contains(stored));
        }
    }
}

TEST_F(SettingsTest, EveryCallReadsTheFileAfresh)
{
    EXPECT_TRUE(ComputerLookupsEnabled());
    // Another process rewrites the file behind our back.
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is written directly in INI form, where spaces in keys are encoded as %20, without
    // going through QSettings.
    file.write("[General]\nComputer%20Lookups=0\nRefresh%20Rate=7\nNetwork%20Directory=/mnt/elsewhere/\n");
    file.close();
    EXPECT_FALSE(ComputerLookupsEnabled());
    EXPECT_EQ(GetRefreshRate(), 7);
    EXPECT_EQ(GetDataDirectory(), QStringLiteral("/mnt/elsewhere/"));
}

TEST_F(SettingsTest, AnUnreadableSettingsStoreGivesDefaults)
{
    const QString path = SettingsFilePath();
    TestEnvironment::writeSetting(QStringLiteral("Refresh Rate"), 9);
    ASSERT_TRUE(QFile::remove(path));
    // A folder at the file's path makes the store unreadable. The folder is removed at the end so
    // later tests can write the file.
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be cannot be read
    EXPECT_TRUE(ServiceLookupsEnabled());
    EXPECT_EQ(GetRefreshRate(), 1);
    EXPECT_EQ(GetDataDirectory(), DefaultDataDirectory());
    ASSERT_TRUE(QDir().rmdir(path));
}

TEST(IdentityTexts, EditionAndVersionLabel)
{
    EXPECT_EQ(EditionName(), QStringLiteral("Vozi"));
    EXPECT_EQ(VersionLabelText(), QStringLiteral("Quarrin\r\nVozi Version 1.0"));
}

TEST(SessionRegistry, CountsLiveCopiesAndRemovesStaleOnes)
{
    TempDir dir;
    const QString folder = dir.filePath(QStringLiteral(".users"));
    // Registering creates this process's own lock file in the folder.
    ASSERT_TRUE(registerSession(folder));
    EXPECT_EQ(countSessions(folder), 1);

    // Another copy holds a lock on its own file; a crashed one left a file nobody holds.
    const QString other = QDir(folder).filePath(QStringLiteral("otherhost-42.lock"));
    // An exclusive non-blocking flock on a second file stands for another running copy.
    const int fd = ::open(QFile::encodeName(other).constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QFile stale(QDir(folder).filePath(QStringLiteral("crashed-7.lock")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    // The count is this copy plus the locked file. The unlocked file is deleted while counting.
    EXPECT_EQ(countSessions(folder), 2);
    EXPECT_FALSE(stale.exists());
    ::close(fd);
    // Closing the descriptor releases the lock, so that file now counts as stale.
    EXPECT_EQ(countSessions(folder), 1);

    unregisterSession();
    // After unregistering, no live session is left.
    EXPECT_EQ(countSessions(folder), 0);
}

} // namespace

#include "QStringPrinter.h"
#include "SettingsStore.h"
#include "SmallFileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using velmora::SettingsStore;
using velmora::SettingsValues;

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    QString iniPath() const { return dir.filePath(QStringLiteral("Velmora.conf")); }
    SettingsStore store() const { return SettingsStore(iniPath()); }
    // Earlier versions kept the settings through QSettings in this very file.
    QSettings qtStore() const { return QSettings(iniPath(), QSettings::IniFormat); }
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir dir;
};

constexpr std::array<const char*, 14> AllNames{
    SettingsStore::FontName,   SettingsStore::FontSize,   SettingsStore::FontColor,
    SettingsStore::FontStyle,  SettingsStore::AutoReduce, SettingsStore::ShowTips,
    SettingsStore::Device,     SettingsStore::Instrument, SettingsStore::AutoHide,
    SettingsStore::BeatVolume, SettingsStore::BarVolume,  SettingsStore::Skin,
    SettingsStore::DoubleFont, SettingsStore::LinkEnabled};

SettingsValues someValues()
{
    SettingsValues v;
    v.fontName = QStringLiteral("DejaVu Sans, Bold"); // a comma must survive the INI format
    v.fontSize = 28;
    v.fontColor = 0x0000FF; // red
    v.fontStyle = 6;
    v.autoReduce = false;
    v.showTips = false;
    v.device = -1; // nothing selected
    v.instrument = 23;
    v.autoHide = false;
    v.beatVolume = 0;
    v.barVolume = 100;
    v.skin = QStringLiteral("ball");
    v.doubleFont = false;
    v.linkEnabled = true;
    return v;
}

} // namespace

namespace velmora {
// Readable failures for whole sets of values.
void PrintTo(const SettingsValues& v, std::ostream* os)
{
    const auto optional = [](const std::optional<int>& n) {
        return n ? std::to_string(*n) : std::string("none");
    };
    *os << "{" << v.fontName.toStdString() << ", " << v.fontSize << ", " << v.fontColor << ", "
        << optional(v.fontStyle) << ", " << v.autoReduce << v.showTips << ", " << optional(v.device)
        << ", " << optional(v.instrument) << ", " << v.autoHide << ", " << v.beatVolume << ", "
        << v.barVolume << ", " << v.skin.toStdString() << ", " << v.doubleFont << ", "
        << v.linkEnabled << "}";
}
} // namespace velmora

TEST_F(SettingsStoreTest, EmptyStoreGivesEveryDefault)
{
    const SettingsValues v = store().load();
    EXPECT_EQ(v.fontName, "Trebuchet MS");
    EXPECT_EQ(v.fontSize, 36);
    EXPECT_EQ(v.fontColor, 0xFFFF00u);
    EXPECT_EQ(v.fontStyle, std::nullopt);
    EXPECT_TRUE(v.autoReduce);
    EXPECT_TRUE(v.showTips);
    EXPECT_EQ(v.device, std::nullopt);
    EXPECT_EQ(v.instrument, std::nullopt);
    EXPECT_TRUE(v.autoHide);
    EXPECT_EQ(v.beatVolume, 70);
    EXPECT_EQ(v.barVolume, 30);
    EXPECT_EQ(v.skin, "metronome");
    EXPECT_TRUE(v.doubleFont);
    EXPECT_FALSE(v.linkEnabled); // Link is on only when the user turns it on
}

TEST_F(SettingsStoreTest, SaveWritesAllFourteenValuesAsPlainText)
{
    const SettingsValues v = someValues();
    ASSERT_EQ(store().save(v), std::nullopt);

    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[General]\n"
                                         "FontName=\"DejaVu Sans, Bold\"\n"
                                         "FontSize=28\n"
                                         "FontColor=255\n"
                                         "FontStyle=6\n"
                                         "AutoReduce=0\n"
                                         "ShowTips=0\n"
                                         "Device=-1\n"
                                         "Instrument=23\n"
                                         "AutoHide=0\n"
                                         "BeatVolume=0\n"
                                         "BarVolume=100\n"
                                         "Skin=ball\n"
                                         "DoubleFont=0\n"
                                         "LinkEnabled=1\n"));
    EXPECT_EQ(store().load(), v);

    // Earlier versions read it as they wrote it.
    auto qt = qtStore();
    for (const char* name : AllNames)
        EXPECT_TRUE(qt.contains(QLatin1String(name))) << name;
    EXPECT_EQ(qt.value("FontName").toString(), v.fontName);
    EXPECT_EQ(qt.value("FontColor").toString(), "255");
    EXPECT_EQ(qt.value("Device").toString(), "-1");
}

// Names as the font dialog may hand them over, and as QSettings wrote them: the
// store reads what earlier versions wrote, and writes what they can read.
TEST_F(SettingsStoreTest, TextsSurviveBothWaysWithEarlierVersions)
{
    const QString texts[] = {
        "Trebuchet MS",
        "a;b=c,d",
        R"(quote " and backslash \)",
        "  blanks at both ends  ",
        "@at the start",
        "@@two",
        "tab\tnew\nline\rreturn",
        QString("control") + QChar(0x01) + "a" + QChar(0x1F) + "9",
        QString::fromUtf8("Noto Sans CJK \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9D\x84\x9E"),
        "",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        SettingsValues v;
        v.fontName = text;
        v.skin = text;

        ASSERT_EQ(store().save(v), std::nullopt);
        const SettingsValues ours = store().load();
        EXPECT_EQ(ours.fontName, text);
        EXPECT_EQ(ours.skin, text);
        EXPECT_EQ(qtStore().value("FontName").toString(), text);

        QFile::remove(iniPath());
        {
            auto qt = qtStore();
            qt.setValue("FontName", text);
            qt.setValue("Skin", text);
        }
        EXPECT_EQ(store().load().fontName, text);
        EXPECT_EQ(store().load().skin, text);
    }
}

// Values as a user might have left them in the file by hand.
TEST_F(SettingsStoreTest, ReadsHandEditedValues)
{
    writeFile("; a comment\n"
              "[General]\n"
              "FontSize=abc\n"     // not a number: default
              "FontColor=aqua\n"   // not a number: default
              "FontStyle=0x6\n"    // hexadecimal is still a number
              "AutoReduce=2\n"     // non-zero is true
              "ShowTips=false\n"   // QSettings' own bool form
              "  Device = 5  \r\n" // blanks and a carriage return around it
              "Instrument=99\n"    // kept: the instrument list decides
              "AutoHide=maybe\n"   // not a bool: default
              "BeatVolume=150\n"   // kept: the slider clamps
              "BarVolume=-3\n"
              "Skin=neon ; where it came from\n" // kept: passed on to the skin loader
              "DoubleFont=0\n"
              "LinkEnabled=yes\n" // not a bool: off
              "[Other]\n"
              "DoubleFont=1\n"); // another section's value is not ours
    const SettingsValues v = store().load();
    EXPECT_EQ(v.fontSize, 36);
    EXPECT_EQ(v.fontColor, 0xFFFF00u);
    EXPECT_EQ(v.fontStyle, 6);
    EXPECT_TRUE(v.autoReduce);
    EXPECT_FALSE(v.showTips);
    EXPECT_EQ(v.device, 5);
    EXPECT_EQ(v.instrument, 99);
    EXPECT_TRUE(v.autoHide);
    EXPECT_EQ(v.beatVolume, 150);
    EXPECT_EQ(v.barVolume, -3);
    EXPECT_EQ(v.skin, "neon");
    EXPECT_FALSE(v.doubleFont);
    EXPECT_FALSE(v.linkEnabled);
}

// The lyric line is laid out at twice the font size: a size it cannot take (down
// to one that overflows when doubled) never leaves the store.
TEST_F(SettingsStoreTest, UnusableFontSizesKeepTheDefault)
{
    for (const char* text : {"0", "-12", "513", "2147483647", "99999999999", "12.5", ""}) {
        writeFile(QByteArray("[General]\nFontSize=") + text + "\n");
        EXPECT_EQ(store().load().fontSize, 36) << text;
    }
    for (const char* text : {"1", "512"}) {
        writeFile(QByteArray("[General]\nFontSize=") + text + "\n");
        EXPECT_EQ(store().load().fontSize, QByteArray(text).toInt()) << text;
    }
}

// The reported fault: a 50-byte file made the store's variant decoding ask for
// 54 GB. Serialized values of any kind are never decoded: the value counts as
// missing, and the rest of the file still counts.
TEST_F(SettingsStoreTest, SerializedValuesAreNeverDecoded)
{
    const char* const values[] = {
        "@Variant(\\0\\0\\0\\teArray(ab\\xc)",
        "@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)",
        "@ByteArray(Trebuchet MS)",
        "@String(Trebuchet MS)",
        "@DateTime(\\0\\0\\0\\x10\\0)",
        "@Rect(1 2 3 4)",
        "@Invalid()",
        "\"@Variant(\\0)\"",
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        writeFile(QByteArray("[General]\nFontName=") + value + "\nSkin=" + value +
                  "\nFontSize=" + value + "\nBeatVolume=12\n");
        const SettingsValues v = store().load();
        EXPECT_EQ(v.fontName, "Trebuchet MS");
        EXPECT_EQ(v.skin, "metronome");
        EXPECT_EQ(v.fontSize, 36);
        EXPECT_EQ(v.beatVolume, 12);
    }
}

// A store that is not a settings file gives the defaults at once: too large to
// be one, a name longer than any font's, or not a file at all.
TEST_F(SettingsStoreTest, WhatIsNotASettingsFileGivesTheDefaults)
{
    QByteArray large = "[General]\nBeatVolume=12\n";
    large += QByteArray(SettingsStore::MaxFileBytes, ';');
    writeFile(large);
    EXPECT_EQ(store().load(), SettingsValues{});

    writeFile("[General]\nFontName=" + QByteArray(SettingsStore::MaxNameLength + 1, 'F') +
              "\nSkin=" + QByteArray(SettingsStore::MaxNameLength, 's') + "\n");
    EXPECT_EQ(store().load().fontName, "Trebuchet MS");
    EXPECT_EQ(store().load().skin, QString(SettingsStore::MaxNameLength, QChar(u's')));

    // A pipe with no writer: read at once, not waited for.
    QFile::remove(iniPath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(iniPath()).constData(), 0644), 0);
    EXPECT_EQ(store().load(), SettingsValues{});
    const auto error = store().save(SettingsValues{});
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("it is a pipe, not an ordinary file")))
        << error->toStdString();
}

TEST_F(SettingsStoreTest, FirstSaveCreatesTheMissingFolders)
{
    // On a first run the organisation's folder does not exist yet.
    const SettingsStore nested(dir.filePath(QStringLiteral("config/Quorvane/Velmora.conf")));
    EXPECT_EQ(nested.save(someValues()), std::nullopt);
    EXPECT_EQ(nested.load(), someValues());
    EXPECT_TRUE(QFile::exists(nested.fileName()));
}

TEST_F(SettingsStoreTest, UnwritableStoreIsReported)
{
    // The store's file name is taken by a folder, so the file cannot be
    // replaced (this holds even for root, unlike a read-only permission).
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Velmora.conf")));
    const auto error = store().save(SettingsValues{});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error,
              QStringLiteral("The settings could not be saved.\n\nCannot save \"%1\": it is "
                             "a folder, not an ordinary file.")
                  .arg(iniPath()));
}

TEST_F(SettingsStoreTest, AFullDiskIsReportedAndKeepsTheOldSettings)
{
    const velmora::testing::SmallFileSystem disk;
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    const SettingsStore onDisk(disk.filePath(QStringLiteral("Velmora.conf")));
    ASSERT_EQ(onDisk.save(someValues()), std::nullopt);
    ASSERT_TRUE(disk.fill());

    const auto error = onDisk.save(SettingsValues{});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, QStringLiteral("The settings could not be saved.\n\nCannot write \"%1\": No "
                                     "space left on device")
                          .arg(onDisk.fileName()));
    EXPECT_EQ(onDisk.load(), someValues());
}

#include "QStringPrinter.h"
#include "SongFile.h"
#include "SongRig.h"
#include "XmlFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using namespace velmora::testing;

// What the readers accept, and what the writers refuse to write so that the
// readers never meet it: every file under the size limit is read or refused
// with one message naming the bound it goes beyond. (How long the readers take
// at the bounds is measured by bench/file_bench, not here.)

namespace {

const QString Properties =
    QStringLiteral(R"(<Song_Properties Title="T" Artist="A" Author="U"></Song_Properties>)");
const QString GoodInstruction = QStringLiteral(
    R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="90"></Instruction>)");

// UTF-16 little-endian with its mark, code unit for code unit: unlike an encoder,
// this keeps half a surrogate pair as it is.
QByteArray rawUtf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// An instruction that plays (so a reader that does not refuse it reads a song),
// with `extra` more attributes a0="0" a1="0" ... of distinct names.
QString crowdedInstruction(int extra)
{
    QString element =
        QStringLiteral(R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="90")");
    element.reserve(element.size() + qsizetype(extra) * 12);
    for (int i = 0; i < extra; ++i)
        element += QStringLiteral(" a%1=\"0\"").arg(i);
    return element + QStringLiteral("></Instruction>");
}

class FileLimitsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString fileWith(const QByteArray& bytes) const
    {
        const QString path = dir.filePath(QStringLiteral("song.xms"));
        writeBytes(path, bytes);
        return path;
    }
    // Both readers' answers; the playback reader's error, or nothing.
    std::optional<QString> readBoth(const QString& path, TSong& song) const
    {
        SongProperties props;
        const auto playback = readSongForPlayback(path, song, props);
        const EditorSong editor = readSongForEditor(path);
        EXPECT_EQ(editor.ok(), !playback.has_value());
        if (playback) {
            EXPECT_EQ(editor.Error, *playback);
        }
        return playback;
    }
};

} // namespace

// A single element with hundreds of thousands of attributes (4.4 MB, under the
// size limit) used to keep the reader busy for minutes and then be accepted.
TEST_F(FileLimitsTest, AnElementWithHundredsOfThousandsOfAttributesIsRefusedByItsCount)
{
    const QString path = fileWith(
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Velmora_Song>") + Properties +
         crowdedInstruction(370000) + QStringLiteral("</Velmora_Song>"))
            .toUtf8());
    ASSERT_LT(QFile(path).size(), MaxXmlFileBytes);
    TSong song = {lyric(5, 1, "kept")};
    const auto error = readBoth(path, song);
    ASSERT_TRUE(error.has_value()) << "the crowded element was read";
    EXPECT_EQ(*error, QStringLiteral("\"%1\" cannot be read: line 1 has an element with more than "
                                     "32 attributes, far more than a Velmora file ever holds.")
                          .arg(path));
    EXPECT_EQ(song, (TSong{lyric(5, 1, "kept")}));
}

// Each bound: a file exactly at it is read, one unit more is refused with its message.
TEST_F(FileLimitsTest, EachBoundReadsItsLimitAndRefusesOneMore)
{
    const auto elements = [](int count) {
        // The root and the properties count too.
        QString xml = QStringLiteral("<Velmora_Song>") + Properties + GoodInstruction;
        for (int i = 3; i < count; ++i)
            xml += QStringLiteral("<x></x>");
        return xml + QStringLiteral("</Velmora_Song>");
    };
    const auto lyricOf = [](int length) {
        return songXml(
            QStringLiteral(
                R"(<Instruction bar="0" beat="1" Type="Display_Lyrics" Value="%1"></Instruction>)")
                .arg(QString(length, QChar(u'x'))));
    };
    // Entities count as the characters they stand for.
    const auto escapedLyricOf = [](int length) {
        QString value;
        for (int i = 0; i < length; ++i)
            value += QStringLiteral("&amp;");
        return songXml(
            QStringLiteral(
                R"(<Instruction bar="0" beat="1" Type="Display_Lyrics" Value="%1"></Instruction>)")
                .arg(value));
    };
    const auto textOf = [](int length) {
        return songXml(GoodInstruction + QString(length, QChar(u't')));
    };
    const auto commentOf = [](int length) {
        return songXml(GoodInstruction + QStringLiteral("<!--") + QString(length, QChar(u'c')) +
                       QStringLiteral("-->"));
    };
    const auto attributesOf = [](int count) { return songXml(crowdedInstruction(count - 4)); };

    struct Bound
    {
        const char* name;
        std::function<QString(int)> xml;
        int limit;
        QString refusal;
    };
    const Bound bounds[] = {
        {"elements", elements, MaxXmlElements, "it has more than 65536 elements"},
        {"attributes on one element", attributesOf, MaxXmlAttributes,
         "line 1 has an element with more than 32 attributes"},
        {"attribute value", lyricOf, MaxXmlTextLength,
         "line 1 has an attribute value longer than 32768 characters"},
        {"attribute value of entities", escapedLyricOf, MaxXmlTextLength,
         "line 1 has an attribute value longer than 32768 characters"},
        {"text", textOf, MaxXmlTextLength, "line 1 has a text longer than 32768 characters"},
        {"comment", commentOf, MaxXmlTextLength, "line 1 has a text longer than 32768 characters"},
    };
    for (const Bound& b : bounds) {
        SCOPED_TRACE(b.name);
        TSong song;
        const auto atLimit = readBoth(fileWith(utf16File(b.xml(b.limit))), song);
        EXPECT_EQ(atLimit, std::nullopt) << atLimit.value_or("").toStdString();
        EXPECT_EQ(song.size(), 1u);

        const QString path = fileWith(utf16File(b.xml(b.limit + 1)));
        const auto beyond = readBoth(path, song);
        ASSERT_TRUE(beyond.has_value());
        EXPECT_EQ(*beyond, QStringLiteral("\"%1\" cannot be read: %2, far more than a Velmora file "
                                          "ever holds.")
                               .arg(path, b.refusal));
    }
}

// A song the readers would refuse is not written: it would be lost at its next
// opening instead of now, while the user still has it in the window.
TEST_F(FileLimitsTest, WritersRefuseWhatTheReadersWouldRefuse)
{
    TSong manyInstructions;
    for (int i = 0; i < MaxXmlElements; ++i)
        manyInstructions.push_back(tempo(i, 1, 120));
    TSong largeSong;
    for (int i = 0; i < 30000; ++i)
        largeSong.push_back(lyric(i, 1, QString(120, QChar(u'l'))));
    struct Case
    {
        const char* name;
        SongProperties props;
        TSong song;
        const char* what;
    };
    const Case cases[] = {
        {"a lyric too long",
         {},
         {lyric(0, 1, QString(MaxXmlTextLength + 1, QChar(u'x')))},
         "a text longer than 32768 characters"},
        {"a title too long",
         {QString(MaxXmlTextLength + 1, QChar(u'x')), "", ""},
         {},
         "a text longer than 32768 characters"},
        {"too many instructions", {}, manyInstructions, "more than 65536 elements"},
        {"too many bytes", {}, largeSong, "more than 8388608 bytes"},
    };
    const QString path = dir.filePath(QStringLiteral("kept.xms"));
    const SongProperties keptProps{"Kept", "", ""};
    ASSERT_EQ(writeSongFile(path, keptProps, {tempo(0, 1, 90)}), std::nullopt);
    const auto contents = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = contents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = writeSongFile(path, c.props, c.song);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, QStringLiteral("Cannot save \"%1\": it would have %2, more than Velmora "
                                         "can read back.")
                              .arg(path, QLatin1String(c.what)));
        EXPECT_EQ(contents(), before);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.xms"});
}

// Half a surrogate pair is not a character. It is read as U+FFFD, the character
// the writer puts in its place, so a live lyric insertion writes back exactly what
// the user saw instead of silently dropping a character.
TEST_F(FileLimitsTest, HalfSurrogatePairsAreReadAsReplacementCharactersAndWrittenSo)
{
    const QChar high(0xD834);
    const QChar low(0xDD1E);
    const QString pair = QString(high) + low; // U+1D11E, the G clef
    struct Case
    {
        const char* name;
        QString written;
        QString read;
    };
    const Case cases[] = {
        {"a high half alone", QString("a") + high + "b", QString("a") + QChar(0xFFFD) + "b"},
        {"a low half alone", QString("a") + low + "b", QString("a") + QChar(0xFFFD) + "b"},
        {"halves in the wrong order", QString(low) + high, QString(2, QChar(0xFFFD))},
        {"a high half at the end", QString("a") + high, QString("a") + QChar(0xFFFD)},
        {"a whole pair", pair, pair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString xml = songXml(
            QStringLiteral(
                R"(<Instruction bar="0" beat="1" Type="Display_Lyrics" Value="%1"></Instruction>)")
                .arg(c.written),
            QStringLiteral(R"(<Song_Properties Title="%1" Artist="" Author=""></Song_Properties>)")
                .arg(c.written));
        const QString path = fileWith(rawUtf16File(xml));
        TSong song;
        SongProperties props;
        ASSERT_EQ(readSongForPlayback(path, song, props), std::nullopt);
        ASSERT_EQ(song.size(), 1u);
        EXPECT_EQ(song[0].Lyric, c.read);
        EXPECT_EQ(props.Title, c.read);
        const EditorSong editor = readSongForEditor(path);
        ASSERT_TRUE(editor.ok());
        EXPECT_EQ(editor.Rows.value(0).Value, c.read);

        // The save after a live lyric insertion, and the next reading.
        ASSERT_EQ(writeSongFile(path, props, song), std::nullopt);
        TSong again;
        SongProperties againProps;
        ASSERT_EQ(readSongForPlayback(path, again, againProps), std::nullopt);
        EXPECT_EQ(again, song);
        EXPECT_EQ(againProps, props);
    }
}

// How long the readers take on the worst files under their size limits: each
// shape is written to a temporary folder and read three times by every reader
// it concerns (song playback, the song editor with its sorted list, the
// playlist, the settings store); the best time is printed with whether the file
// was read or refused. Then, for scale, what the XML parser alone spends on one
// element with many attributes, the cost the attribute bound keeps away.
//
//   build/bench/file_bench
#include "PlaylistModel.h"
#include "SettingsStore.h"
#include "SongDocument.h"
#include "SongFile.h"
#include "XmlFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velmora;

namespace {

// Every song shape carries this same properties element, so each reader gets past the header and
// spends its time on the body being measured.
const QByteArray Properties =
    R"(<Song_Properties Title="T" Artist="A" Author="U"></Song_Properties>)";

QByteArray song(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Velmora_Song>" + Properties + body +
           "</Velmora_Song>\n";
}

// Only whole copies of `unit` are repeated, so the result never exceeds `bytes`: a 9-byte unit
// with 100 bytes gives 11 copies, 99 bytes.
QByteArray repeatedUpTo(const QByteArray& unit, qint64 bytes)
{
    return unit.repeated(qsizetype(bytes / unit.size()));
}

// The playlist's window side, which reading a file never calls.
struct NoPlayback : PlaylistHost
{
    bool Playing() const override { return false; }
    void Stop() override {}
    void StopLabelClick() override {}
    bool PlaySong(const QString&) override { return false; }
    QString CurrentSongFile() const override { return {}; }
};

// Just under the size limit, with room for the document around it.
constexpr qint64 Room = MaxXmlFileBytes - 4096;

struct Shape
{
    const char* name;
    QByteArray bytes;
};

std::vector<Shape> songShapes()
{
    std::vector<Shape> shapes;
    QByteArray crowded = R"(<Instruction bar="0" beat="1" Type="Change_Tempo" Value="90")";
    for (int i = 0; i < 370000; ++i)
        crowded += " a" + QByteArray::number(i) + "=\"0\"";
    shapes.push_back({"one element, 370000 attributes", song(crowded + "></Instruction>")});

    QByteArray instructions;
    // With the root and the properties element, these instructions bring the document to
    // MaxXmlElements elements. Bars count down, so the editor's sorted list has to reorder every
    // one.
    for (int i = 0; i < MaxXmlElements - 2; ++i)
        instructions += "<Instruction bar=\"" + QByteArray::number(MaxXmlElements - i) +
                        "\" beat=\"1\" Type=\"Display_Lyrics\" Value=\"la\"></Instruction>";
    shapes.push_back({"65536 elements, unsorted lyrics", song(instructions)});
    // One element more than the previous shape, so this file tests the refusal at the element
    // bound.
    shapes.push_back({"65537 elements", song(instructions + "<x></x>")});

    // Each character is two bytes in UTF-16, which is why the loop below compares twice the text
    // length against Room.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QByteArray utf16Song;
    {
        QString text = R"(<?xml version="1.0" encoding="UTF-16"?>)"
                       "\n<Velmora_Song>" +
                       QString::fromLatin1(Properties);
        const QString line =
            R"(<Instruction bar="12" beat="3" Type="Display_Lyrics" Value="%1"></Instruction>)";
        // The loop stops 4000 bytes short of Room, leaving space for the closing tag and for the
        // last line it adds.
        while (text.size() * 2 < Room - 4000)
            text += line.arg(QString(60, QChar(u'\u00e9')));
        utf16Song = utf16(text + "</Velmora_Song>\n");
    }
    shapes.push_back({"8 MiB of UTF-16 instructions", utf16Song});

    shapes.push_back({"one 8 MiB attribute value",
                      song(R"(<Instruction bar="0" beat="1" Type="Display_Lyrics" Value=")" +
                           QByteArray(Room, 'v') + "\"></Instruction>")});
    QByteArray entities;
    // Each five-byte "&amp;" decodes to one character, so every value decodes to exactly
    // MaxXmlTextLength characters while taking five times as many bytes in the file.
    const QByteArray entityValue = QByteArray("&amp;").repeated(MaxXmlTextLength);
    while (entities.size() < Room - entityValue.size() - 100)
        entities += R"(<Instruction bar="0" beat="1" Type="Display_Lyrics" Value=")" + entityValue +
                    "\"></Instruction>";
    shapes.push_back({"8 MiB of entity references in values", song(entities)});
    shapes.push_back({"8 MiB of text", song(QByteArray(Room, 't'))});
    shapes.push_back({"8 MiB comment", song("<!--" + QByteArray(Room, 'c') + "-->")});
    shapes.push_back({"8 MiB of character references", song(repeatedUpTo("&#x1D11E;", Room))});
    QByteArray nested;
    const QByteArray deep = QByteArray("<a>").repeated(60) + QByteArray("</a>").repeated(60);
    // Each block adds 60 elements. The loop stops at the size limit or 100 elements below the
    // element bound, whichever comes first.
    while (nested.size() < Room - deep.size() && nested.count("<a>") < MaxXmlElements - 100)
        nested += deep;
    shapes.push_back({"nesting 60 deep, repeated", song(nested)});
    QByteArray manyAttributes;
    QByteArray element = "<x";
    // Every element carries exactly MaxXmlAttributes namespace declarations, the most the
    // attribute bound lets through.
    for (int i = 0; i < MaxXmlAttributes; ++i)
        element += " xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
    element += "></x>";
    // Elements are added until either the element count or the size would pass its limit.
    for (int i = 0; i < MaxXmlElements - 10 && manyAttributes.size() < Room - element.size(); ++i)
        manyAttributes += element;
    shapes.push_back({"elements of 32 namespace declarations", song(manyAttributes)});
    shapes.push_back({"8 MiB of whitespace between tags", song(repeatedUpTo(" \r\n\t", Room))});
    return shapes;
}

QByteArray largestPlaylist()
{
    QByteArray xml = "<Velmora_PlayList>";
    for (int i = 1; i < MaxXmlElements; ++i)
        xml += "<Song File_Name=\"/home/user/Songs/song number " + QByteArray::number(i) +
               ".xms\" Display_Name=\"song number " + QByteArray::number(i) + "\"></Song>";
    return xml + "</Velmora_PlayList>";
}

QByteArray largestSettings()
{
    QByteArray text = "[General]\n";
    // Lines are added until the file is within 300 bytes of the store's limit. FontSize comes
    // last, so reading back 24 shows the whole file was parsed.
    while (text.size() < SettingsStore::MaxFileBytes - 300)
        text += "FontName=\"\\x41\\x42\\x43;,= \\\"\\\\ \"\n";
    return text + "FontSize=24\n";
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed open or a short write aborts the run, because a partial file would make every later
    // timing meaningless.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Best of three, in milliseconds, and whether the last run read the file.
std::pair<double, bool> measure(const std::function<bool()>& read)
{
    // Starting this high means the first run always replaces it.
    double best = 1e300;
    bool ok = false;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Only the last run's result is kept. Every run reads the same file, so all three are
        // expected to agree.
        ok = read();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return {best, ok};
}

void report(const char* reader, const char* shape, qint64 bytes, std::pair<double, bool> result)
{
    // Sizes are printed in decimal megabytes.
    std::printf("%-10s %-40s %9.2f MB  %-8s %9.1f ms\n", reader, shape, double(bytes) / 1e6,
                result.second ? "read" : "refused", result.first);
}

// The XML parser alone on one element with `count` attributes.
double parserAloneMs(int count)
{
    // Builds the same attribute pattern as the crowded song shape, but times only the stream
    // reader's token loop, with no reader bounds around it.
    QByteArray xml = "<r><e";
    for (int i = 0; i < count; ++i)
        xml += " a" + QByteArray::number(i) + "=\"0\"";
    xml += "/></r>";
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The temporary folder is deleted when `dir` goes out of scope. Each shape overwrites the same
    // file in it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));

    std::printf("%-10s %-40s %12s  %-8s %12s\n", "reader", "file", "size", "result", "best of 3");
    for (const Shape& shape : songShapes()) {
        write(path, shape.bytes);
        report("playback", shape.name, shape.bytes.size(), measure([&] {
                   TSong s;
                   SongProperties p;
                   // The file counts as read when the returned optional is empty.
                   return !readSongForPlayback(path, s, p).has_value();
               }));
        report("editor", shape.name, shape.bytes.size(), measure([&] {
                   SongDocument document;
                   return !document.LoadSong(path).has_value();
               }));
    }
    const QByteArray playlist = largestPlaylist();
    write(path, playlist);
    // Nothing is ever played here, since NoPlayback answers every window call with nothing.
    report("playlist", "65535 songs", playlist.size(), measure([&] {
               NoPlayback host;
               PlaylistModel model(host);
               return !model.LoadPlayList(path).has_value();
           }));
    const QByteArray settings = largestSettings();
    write(path, settings);
    // Success means the font size came back as 24, the value written on the file's last line.
    report("settings", "64 KiB of escaped names", settings.size(),
           measure([&] { return SettingsStore(path).load().fontSize == 24; }));

    std::printf("\nThe XML parser alone, one element with N attributes (what the bound of %d "
                "keeps away):\n",
                MaxXmlAttributes);
    // Each count doubles the previous one, so the rows show how the parser's time grows with the
    // number of attributes.
    for (int count : {2500, 5000, 10000, 20000})
        std::printf("  N = %6d  %9.1f ms\n", count, parserAloneMs(count));
    return 0;
}

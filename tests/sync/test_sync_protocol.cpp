/*
 * Checks the sync wire format from both ends: building a status reply from one beat snapshot, and
 * parsing a received piece into an ordered list of field applications with an optional error. It
 * also checks the two sums the followers rely on, the halved round trip and the tick within a
 * beat, and the literal follower applying parsed fields to a recording target. The last test
 * checks how socket errors map to a reaction. Most tests are tables of cases run through one
 * function and compared field by field.
 */
#include "SyncClient.h"
#include "SyncDoubles.h"
#include "SyncFollower.h"
#include "SyncProtocol.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

using namespace velmora;
using velmora::testing::RecordingTarget;

namespace {

// Arguments in wire order; `up` and `down` are the time signature's beats in the bar and its beat
// unit.
BeatSnapshot snapshot(int tempo, int up, int down, const char* bar, const char* beat, bool playing,
                      bool paused, double ms, const QString& lyric)
{
    BeatSnapshot s;
    s.tempo = tempo;
    s.beatsInBar = up;
    s.beatUnit = down;
    s.barText = QString::fromLatin1(bar);
    s.beatText = QString::fromLatin1(beat);
    s.playing = playing;
    s.paused = paused;
    s.msSinceBeat = ms;
    s.lyric = lyric;
    return s;
}

// The fields of a reading in one line: "120 4 4 3 2 1 250 'Hello' | 96 ...".
QString fieldsText(const SyncReading& r)
{
    // Each number is followed by a space and each lyric closes with " | ", so the bars mark where
    // one record ends, since the lyric is the last field. trimmed() drops the final space.
    QString out;
    for (const FieldApplication& f : r.fields) {
        if (f.field == SyncField::Lyric) {
            out += QStringLiteral("'%1' | ").arg(f.lyric);
            continue;
        }
        out += QString::number(f.number) + ' ';
    }
    return out.trimmed();
}

} // namespace

// A reply is one quoted record of eight semicolon-terminated fields and a CR LF. The running flag
// is 0 when paused even while playing is true, as the third case shows.
TEST(statusReply, IsBuiltFromOneSnapshot)
{
    struct Case
    {
        BeatSnapshot state;
        QByteArray reply;
    };
    // Rounding examples: 250.5 goes to the even 250, and 251.5 goes to the even 252.
    const Case cases[] = {
        {snapshot(120, 4, 4, "3", "2", true, false, 250, "Hello"),
         "\"120;4;4;3;2;1;250;Hello;\"\r\n"},
        // Stopped or paused: 100 whatever the stopwatch says.
        {snapshot(120, 4, 4, "-1", "1", false, false, 4711, ""), "\"120;4;4;-1;1;0;100;;\"\r\n"},
        {snapshot(96, 3, 8, "7", "3", true, true, 12.4, "x"), "\"96;3;8;7;3;0;100;x;\"\r\n"},
        // The count-in bar, and milliseconds rounded halves to even.
        {snapshot(240, 32, 32, "-1", "32", true, false, 250.5, "a"),
         "\"240;32;32;-1;32;1;250;a;\"\r\n"},
        {snapshot(20, 1, 1, "0", "1", true, false, 251.5, "a"), "\"20;1;1;0;1;1;252;a;\"\r\n"},
        // The lyric as shown: not escaped, a line break kept, any character in UTF-8.
        {snapshot(60, 4, 4, "1", "1", true, false, 0, "One\r\nTwo;\"Größe"),
         "\"60;4;4;1;1;1;0;One\r\nTwo;\"Gr\xc3\xb6\xc3\x9f"
         "e;\"\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusReply(c.state), c.reply);
}

// Each case is parsed on its own, so a record cut off before its closing quote yields no fields at
// all.
TEST(ProcessSync, ReadsEveryCompleteRecordOfAPieceInOrder)
{
    struct Case
    {
        const char* name;
        QByteArray piece;
        QString fields;
        std::optional<QString> error;
    };
    // The lyric ends at its first semicolon, a line break inside it is dropped, and a lyric with
    // no semicolon reads as empty. An empty or blank record stops the parse, so the complete
    // record after it is not read.
    const Case cases[] = {
        {"greeting", "Velmora VST Sync\r\n\r\n", "", {}},
        {"one reply", "\"120;4;4;3;2;1;250;Hello;\"\r\n", "120 4 4 3 2 1 250 'Hello' |", {}},
        {"two replies, oldest first",
         "\"120;4;4;3;2;1;250;A;\"\r\n\"96;3;8;-1;3;0;100;B;\"\r\n",
         "120 4 4 3 2 1 250 'A' | 96 3 8 -1 3 0 100 'B' |",
         {}},
        {"greeting and reply together",
         "Velmora VST Sync\r\n\r\n\"60;4;4;0;1;1;5;;\"\r\n",
         "60 4 4 0 1 1 5 '' |",
         {}},
        {"first half of a split reply", "\"120;4;4;3;2;1;", "", {}},
        {"second half of a split reply", "250;Hello;\"\r\n", "", {}},
        {"a whole reply, then half of the next",
         "\"1;2;3;4;5;1;6;x;\"\r\n\"1;2;",
         "1 2 3 4 5 1 6 'x' |",
         {}},
        {"semicolon in the lyric",
         "\"120;4;4;3;2;1;250;Left;Right;\"\r\n",
         "120 4 4 3 2 1 250 'Left' |",
         {}},
        {"line break in the lyric",
         "\"120;4;4;3;2;1;250;One\r\nTwo;\"\r\n",
         "120 4 4 3 2 1 250 'OneTwo' |",
         {}},
        {"lyric without its semicolon",
         "\"120;4;4;3;2;1;250;Hello\"",
         "120 4 4 3 2 1 250 '' |",
         {}},
        {"UTF-8 lyric",
         "\"120;4;4;3;2;1;250;Gr\xc3\xb6\xc3\x9f"
         "e;\"",
         "120 4 4 3 2 1 250 'Größe' |",
         {}},
        {"an empty record drops the rest", "\"\"\"120;4;4;3;2;1;250;Hello;\"", "", {}},
        {"a blank record drops the rest", "\" \t\"\"120;4;4;3;2;1;250;Hello;\"", "", {}},
        {"bad field: earlier fields kept", "\"120;4;x;3;2;1;250;Hello;\"\"1;1;1;1;1;1;1;;\"",
         "120 4", QStringLiteral("'x' is not a valid integer value")},
        {"missing semicolon", "\"120\"", "", QStringLiteral("'' is not a valid integer value")},
        {"blank in a number", "\"120;4; 4;3;2;1;250;;\"", "120 4",
         QStringLiteral("' 4' is not a valid integer value")},
        {"beyond 32 bits", "\"2147483648;4;4;3;2;1;250;;\"", "",
         QStringLiteral("'2147483648' is not a valid integer value")},
        {"32-bit limits",
         "\"2147483647;-2147483648;4;3;2;1;250;;\"",
         "2147483647 -2147483648 4 3 2 1 250 '' |",
         {}},
    };
    // A bad field keeps the fields before it and stops there. The error quotes the text as found,
    // blanks included, and later records are not read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // r.error stays empty unless a field failed to parse.
        const SyncReading r = ProcessSync(c.piece);
        EXPECT_EQ(fieldsText(r), c.fields);
        EXPECT_EQ(r.error, c.error);
    }
}

// Timestamps are compared modulo 65536 and halved by integer division. For example, 65536 + 1020 -
// 1000 wraps to 20, giving 10, and 65535 gives 32767.
TEST(halfRoundTrip, IsHalfTheElapsedMillisecondsWrappedAt16Bits)
{
    struct Case
    {
        qint64 now, last;
        int half;
    };
    const Case cases[] = {{1010, 1000, 5},
                          {1011, 1000, 5},
                          {1000, 1000, 0},
                          {65536 + 1000 + 20, 1000, 10},
                          {1000 + 65535, 1000, 32767}};
    for (const Case& c : cases)
        EXPECT_EQ(halfRoundTrip(c.now, c.last), c.half) << c.now;
}

// The cases fit a beat of 60000 / tempo * 4 / unit ms. At 120 in x/4 that is 500 ms, so 255 ms is
// 255 / 500 * 12 = 6.12, which gives tick 6.
TEST(syncTick, TwelveTicksPerServerBeatRoundedHalvesToEven)
{
    struct Case
    {
        int ms, tempo, unit, tick;
    };
    const Case cases[] = {
        {255, 120, 4, 6}, // 6.12
        {105, 120, 4, 3}, // stopped server, 100 ms + 5: 2.52
        {25, 100, 4, 0},  // 0.5 to the even 0
        {75, 100, 4, 2},  // 1.5 to the even 2
        {125, 120, 8, 6}, // the server's beat at 120 in x/8 lasts 250 ms
        {500, 120, 2, 6}, // and 1000 ms in x/2
        {0, 20, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(syncTick(c.ms, c.tempo, c.unit), c.tick) << c.ms;
}

namespace {

// Parses the piece as one call; the tests below feed it straight to a follower.
SyncReading reading(const QByteArray& piece)
{
    return ProcessSync(piece);
}

} // namespace

// The starting tickCount of 5 shows that the beat is announced against the tick before this reply.
// Fields apply as read, so the signature passes through 6/4 before its unit arrives, and the
// counter through 2.1.
TEST(LiteralFollower, AppliesFieldsInOrderAndOnlyWhereTheyChange)
{
    RecordingTarget t;
    t.tickCount = 5;
    LiteralFollower follower(t);

    // The second brace value is the half round trip, added to the reply's milliseconds: 280 + 5 =
    // 285 ms of a 312.5 ms beat is tick 10.94, so 11.
    follower.follow(reading("\"96;6;8;2;3;1;250;Hello;\"\"96;6;8;2;4;1;280;Hello;\""), {5, 0});
    const QStringList expected = {
        "tempo 96", "signature 6/4", "signature 6/8", "counter 2.1", "counter 2.3",
        // The beat sounds before the tick of this reply is taken; at 96 in x/8 a
        // beat lasts 312.5 ms, so 255 ms are tick 9.8.
        "beat after tick 5", "tick 10", "frame 10", "lyric Hello", "fit lyric",
        // The second reply: only the beat and the frame moved.
        "counter 2.4", "beat after tick 10", "tick 11", "frame 11",
        // The counter is laid out once, after the whole piece.
        "align"};
    EXPECT_EQ(t.calls, expected);
    EXPECT_EQ(t.lastDrawnTick, 11);

    // The same reply again costs no drawing and no lyric fitting.
    t.calls.clear();
    // The tick is still recomputed for an unchanged reply, but no frame is drawn because it did
    // not move.
    follower.follow(reading("\"96;6;8;2;4;1;280;Hello;\""), {5, 0});
    EXPECT_EQ(t.calls, (QStringList{"tick 11", "align"}));
}

TEST(LiteralFollower, WorkedNumbers)
{
    // 250 ms into the beat at 120 in 4/4, half a round trip of 5 ms: frame 6.
    RecordingTarget running;
    // 250 + 5 = 255 ms of a 500 ms beat gives tick 6.12, which rounds to 6.
    LiteralFollower(running).follow(reading("\"120;4;4;3;2;1;250;;\""), {5, 0});
    EXPECT_EQ(running.tickCount, 6);
    EXPECT_TRUE(running.calls.contains("frame 6"));

    // A stopped server always says 100 ms: frame 3, drawn once and then kept.
    RecordingTarget stopped;
    LiteralFollower follower(stopped);
    // 100 + 5 = 105 ms gives tick 2.52, which rounds to 3. The identical second reply draws
    // nothing new.
    follower.follow(reading("\"120;4;4;-1;1;0;100;;\""), {5, 0});
    follower.follow(reading("\"120;4;4;-1;1;0;100;;\""), {5, 0});
    EXPECT_EQ(stopped.calls.filter("frame"), (QStringList{"frame 3"}));
    EXPECT_EQ(stopped.tickCount, 3);
}

TEST(LiteralFollower, FollowsTheServersCounterWithTheAccentOnBeatOne)
{
    RecordingTarget t;
    LiteralFollower follower(t);
    for (const char* beat : {"2", "3", "4", "1", "2"}) {
        // Each reply is playing with 0 ms, so every beat change sounds. Beat 1 is recorded with a
        // leading "!" as its accent.
        follower.follow(reading(QByteArray("\"120;4;4;0;") + beat + ";1;0;;\""), {0, 0});
    }
    EXPECT_EQ(t.beats, (QStringList{"2", "3", "4", "!1", "2"}));
}

TEST(LiteralFollower, AMalformedFieldKeepsTheFieldsBeforeIt)
{
    RecordingTarget t;
    // The bad beat unit stops the reply after the tempo and the beats in the bar, yet the counter
    // is still laid out.
    LiteralFollower(t).follow(reading("\"150;3;x;5;2;1;0;Hi;\""), {0, 0});
    EXPECT_EQ(t.calls, (QStringList{"tempo 150", "signature 3/4", "align"}));
}

TEST(LiteralFollower, HostileNumbersStayInRange)
{
    RecordingTarget t;
    // Tempos 0 and 999, ms at both 32-bit extremes and the largest half round trip; every frame
    // drawn must stay within 0 to 11.
    LiteralFollower(t).follow(
        reading("\"0;0;0;0;1;1;-2147483648;;\"\"999;99;99;0;1;1;2147483647;;\""), {32767, 0});
    for (const QString& call : t.calls.filter("frame")) {
        const int frame = call.section(' ', 1).toInt();
        EXPECT_GE(frame, 0);
        EXPECT_LT(frame, 12);
    }
    // The last tempo applied, 999, ends as 240.
    EXPECT_EQ(t.tempo, 240);
}

TEST(ClientError, ReactionsAndTexts)
{
    struct Case
    {
        QAbstractSocket::SocketError error;
        bool connected;
        bool showsError, ends;
        std::optional<QString> report;
    };
    // The report joins the given message with the matching errno. A failed lookup ends the
    // connection even before it was made; a refused or timed-out connect does not.
    const Case cases[] = {
        {QAbstractSocket::HostNotFoundError, false, true, true,
         QStringLiteral("Socket error: the message (%1), on API 'ASync Lookup'").arg(EAI_NONAME)},
        {QAbstractSocket::ConnectionRefusedError, false, true, false,
         QStringLiteral("Asynchronous socket error %1").arg(ECONNREFUSED)},
        {QAbstractSocket::SocketTimeoutError, false, true, false,
         QStringLiteral("Asynchronous socket error %1").arg(ETIMEDOUT)},
        {QAbstractSocket::NetworkError, true, true, true,
         QStringLiteral("Socket error: the message (%1), on API 'send'").arg(ENETUNREACH)},
        // The server closing its end is the ordinary end of following.
        {QAbstractSocket::RemoteHostClosedError, true, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // The third argument says whether the connection had been established when the error came.
        const ClientErrorReaction r = reactionToSocketError(c.error, "the message", c.connected);
        EXPECT_EQ(r.showsConnectionError, c.showsError) << c.error;
        EXPECT_EQ(r.endsConnection, c.ends) << c.error;
        EXPECT_EQ(r.report, c.report) << c.error;
    }
}

// What a start of Velmora makes of its command line.

#include "CommandLine.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmora;
using Action = CommandLineRequest::Action;

namespace {

// The working folder that relative file words are resolved against; every expected path below that
// does not start from the root is built from it.
const QString Here = QStringLiteral("/home/ann/music");

// Puts a program name in front as the first word, so each case lists only the words that follow it
// on a real start.
CommandLineRequest parse(const QStringList& words)
{
    return parseCommandLine(QStringList{QStringLiteral("velmora")} + words, Here);
}

} // namespace

TEST(CommandLine, FilesBecomeAbsolutePathsInTheirOrder)
{
    struct Case
    {
        QStringList words;
        QStringList files;
    };
    // Relative names are resolved from Here, with ".." climbing out of it and "./" dropped. A file
    // URL has its percent-escapes decoded. Qt's options take their values with them, so
    // "offscreen" and ":1" never become files. No words at all still runs, with no files.
    const Case cases[] = {
        {{}, {}},
        {{"waltz.xms"}, {"/home/ann/music/waltz.xms"}},
        {{"../sets/gig.xmp", "./a b.xms", "/tmp/x.xms"},
         {"/home/ann/sets/gig.xmp", "/home/ann/music/a b.xms", "/tmp/x.xms"}},
        // A file manager may pass URLs; a lone dash is a file name.
        {{"file:///tmp/caf%C3%A9.xms", "-"},
         {QString::fromUtf8("/tmp/café.xms"), "/home/ann/music/-"}},
        // After "--" even words with dashes are files.
        {{"--", "--help", "-x.xms"}, {"/home/ann/music/--help", "/home/ann/music/-x.xms"}},
        // Qt's own options and their values are not files.
        {{"-platform", "offscreen", "a.xms", "--style=fusion", "-reverse", "-display", ":1",
          "b.xmp"},
         {"/home/ann/music/a.xms", "/home/ann/music/b.xmp"}},
    };
    for (const Case& c : cases) {
        const CommandLineRequest request = parse(c.words);
        EXPECT_EQ(request.action, Action::Run) << c.words.join(' ').toStdString();
        EXPECT_EQ(request.files, c.files) << c.words.join(' ').toStdString();
    }
}

TEST(CommandLine, HelpVersionAndUnknownOptionsAnswerInsteadOfRunning)
{
    struct Case
    {
        QStringList words;
        Action action;
        QString problem;
    };
    // The first option that decides wins: "-v" before "--help" shows the version, and "-x" before
    // "--help" refuses. Matching is case-sensitive, so "--Help" is unknown. A file named before
    // the option does not keep any answer from leaving files empty.
    const Case cases[] = {
        {{"--help"}, Action::ShowHelp, {}},
        {{"a.xms", "-h"}, Action::ShowHelp, {}},
        {{"--version"}, Action::ShowVersion, {}},
        {{"-v", "--help"}, Action::ShowVersion, {}}, // the first one decides
        {{"--tempo", "120"}, Action::Refuse, "unknown option '--tempo'"},
        {{"a.xms", "-x", "--help"}, Action::Refuse, "unknown option '-x'"},
        {{"--Help"}, Action::Refuse, "unknown option '--Help'"},
        {{"-platform"}, Action::Refuse, "option '-platform' needs a value"},
    };
    for (const Case& c : cases) {
        const CommandLineRequest request = parse(c.words);
        EXPECT_EQ(request.action, c.action) << c.words.join(' ').toStdString();
        EXPECT_EQ(request.problem, c.problem) << c.words.join(' ').toStdString();
        EXPECT_TRUE(request.files.isEmpty()) << c.words.join(' ').toStdString();
    }
}

TEST(CommandLine, TerminalTextsNameTheProgramAndTheWayToHelp)
{
    // Both texts are built around the program name passed in, and a refusal ends by pointing to
    // --help with a closing newline.
    EXPECT_TRUE(helpText("velmora").startsWith("Usage: velmora [options] [file...]\n"));
    EXPECT_EQ(refusalText("velmora", "unknown option '-x'"),
              "velmora: unknown option '-x'\nTry 'velmora --help' for more information.\n");
}

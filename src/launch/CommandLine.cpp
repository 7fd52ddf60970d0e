/*
 * Turns the argument list into one request: arguments are walked from index 1, plain words become
 * absolute clean file paths, help and version end the walk at once, Qt's own options are skipped
 * with their values, and any other dash word gives a Refuse request that callers print through
 * refusalText.
 */
#include "CommandLine.h"

#include <QDir>
#include <QUrl>

#include <array>
#include <string_view>

namespace velmora {

namespace {

// The options Qt's application object removes from the command line before the
// program sees it (window system, style, session), and whether a value follows.
// They are read here before that object exists, so that --help and --version
// work without a display.
// clang-format off
constexpr std::array<std::string_view, 16> QtOptionsWithValue{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name", "visual",
    "style", "stylesheet"};
// These flags take no value, so only the word itself is skipped.
constexpr std::array<std::string_view, 7> QtFlags{
    "reverse", "testability", "sync", "nograb", "dograb", "widgetcount", "qmljsdebugger"};
// clang-format on

template <std::size_t N>
bool isOneOf(const QString& word, const std::array<std::string_view, N>& names)
{
    for (std::string_view name : names) {
        if (word == QLatin1String(name.data(), qsizetype(name.size()))) return true;
    }
    return false;
}

QString absoluteFile(const QString& argument, const QDir& workingDir)
{
    QString path = argument;
    // Only a file: URL naming a local file is converted; any other argument, including a non-local
    // file: URL, stays a path as written.
    if (argument.startsWith(QLatin1String("file:"))) {
        const QUrl url(argument);
        if (url.isLocalFile()) path = url.toLocalFile();
    }
    // absoluteFilePath keeps an absolute path and resolves a relative one against the working
    // folder; cleanPath then drops "." and ".." parts, e.g. "../a.xms" from /home/u/x gives
    // /home/u/a.xms.
    return QDir::cleanPath(workingDir.absoluteFilePath(path));
}

CommandLineRequest refuse(const QString& problem)
{
    CommandLineRequest request;
    request.action = CommandLineRequest::Action::Refuse;
    request.problem = problem;
    return request;
}

} // namespace

CommandLineRequest parseCommandLine(const QStringList& arguments, const QString& workingDir)
{
    using Action = CommandLineRequest::Action;
    const QDir dir(workingDir);
    CommandLineRequest request;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument.size() == 1) {
            request.files.append(absoluteFile(argument, dir));
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Returning at once drops the files gathered so far, while an earlier unknown option
            // would already have refused.
            return {Action::ShowHelp, {}, {}};
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            return {Action::ShowVersion, {}, {}};
        } else {
            // Qt accepts its options with one dash or two, and some as -name=value.
            QString word = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
            // E.g. "-style=fusion" gives the word "style" with an inline value, so the next
            // argument is not consumed.
            const bool hasInlineValue = word.contains(QLatin1Char('='));
            word = word.section(QLatin1Char('='), 0, 0);
            if (isOneOf(word, QtOptionsWithValue)) {
                if (!hasInlineValue) {
                    // A value option at the end of the list has nothing to consume and is refused.
                    if (i + 1 >= arguments.size())
                        return refuse(QStringLiteral("option '%1' needs a value").arg(argument));
                    // Skips the separate value, e.g. "fusion" in "-style fusion", so it is not
                    // taken for a file.
                    ++i;
                }
            } else if (!isOneOf(word, QtFlags)) {
                return refuse(QStringLiteral("unknown option '%1'").arg(argument));
            }
        }
    }
    return request;
}

QString helpText(const QString& program)
{
    return QStringLiteral(
               "Usage: %1 [options] [file...]\n"
               "Velmora, a metronome for musicians.\n"
               "\n"
               "A song file (.xms) is added to the end of the playlist and played; a playlist\n"
               "file (.xmp) takes the place of the list. While Velmora runs, files given to a\n"
               "new start go to the running window.\n"
               "\n"
               "Options:\n"
               "  -h, --help     Show this help and exit.\n"
               "  -v, --version  Show the version and exit.\n"
               "  --             Take every later argument as a file.\n")
        .arg(program);
}

QString versionText()
{
    return QStringLiteral("Velmora " VELMORA_VERSION "\n");
}

QString refusalText(const QString& program, const QString& problem)
{
    // %1 appears twice, so both places get the program name.
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, problem);
}

} // namespace velmora

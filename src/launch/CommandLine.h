#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// What the command line asks of this start of Velmora. Desktops start it with
// the files a user opened (the desktop entry's %F); a terminal user may also
// ask for the help text or the version.
struct CommandLineRequest
{
    enum class Action
    {
        Run,
        ShowHelp,
        ShowVersion,
        Refuse
    };
    Action action = Action::Run;
    // Run: the files to open, in the order given, as absolute clean paths.
    QStringList files;
    // Refuse: what was wrong, for the terminal.
    QString problem;
};

// Reads the arguments (the program name first). `workingDir` makes relative
// paths absolute, so that they still mean the same file once Velmora has moved
// to its own folder or handed them to a copy started elsewhere. "file:" URLs
// count as their local paths. Everything after "--" is a file. The options Qt
// takes for itself (-platform NAME, -style NAME, -reverse, ...) are skipped with
// their values; any other word that starts with "-" is refused. The first of
// --help, --version or an unknown option decides.
CommandLineRequest parseCommandLine(const QStringList& arguments, const QString& workingDir);

// The texts for the terminal. `program` is the name the user typed.
QString helpText(const QString& program);
QString versionText();
QString refusalText(const QString& program, const QString& problem);

} // namespace velmora

// VelmoraApp: the application's entry. Reads the command line, hands files to a
// copy that runs already, creates the windows in their order under the splash,
// runs the message loop, and lets the windows close in order.

#include "Artwork.h"
#include "CommandLine.h"
#include "RunningCopy.h"
#include "Theme.h"
#include "VelmoraApp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>

#include <chrono>
#include <cstdio>

namespace {

// How long a start waits for a running copy to take its files; one that is
// still starting itself answers once its windows are made.
constexpr std::chrono::seconds HandOverWait{15};

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The help, the version or a refusal, answered before any window system is
// needed. Returns the exit code.
int answerInTerminal(const velmora::CommandLineRequest& request, const QString& program)
{
    using Action = velmora::CommandLineRequest::Action;
    switch (request.action) {
    case Action::ShowHelp:
        print(stdout, velmora::helpText(program));
        return 0;
    case Action::ShowVersion:
        print(stdout, velmora::versionText());
        return 0;
    case Action::Refuse:
    case Action::Run:
        break;
    }
    print(stderr, velmora::refusalText(program, request.problem));
    return 2;
}

// The name the desktop knows Velmora by (its desktop entry, its icon), and the
// icon for window systems that take it from the window.
void presentToDesktop(const QString& appDir)
{
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    QIcon icon;
    for (std::string_view file : {velmora::artwork::AppIconFile, velmora::artwork::AppIcon64File})
        icon.addFile(velmora::runtimeFile(appDir, file));
    QApplication::setWindowIcon(icon);
}

} // namespace

int main(int argc, char** argv)
{
    // Relative paths are the caller's: read them before Velmora moves to its folder.
    const QStringList arguments = argumentsOf(argc, argv);
    const velmora::CommandLineRequest request =
        velmora::parseCommandLine(arguments, QDir::currentPath());
    if (request.action != velmora::CommandLineRequest::Action::Run)
        return answerInTerminal(request, QFileInfo(arguments.value(0)).fileName());

    QApplication app(argc, argv);
    // A start that only hands its files to the copy that runs needs nothing more.
    const QString instance = velmora::runningCopyName();
    if (!request.files.isEmpty()) {
        switch (velmora::handOverFiles(instance, request.files, HandOverWait)) {
        case velmora::HandOver::Delivered:
            return 0;
        case velmora::HandOver::NoAnswer:
            print(stderr, QStringLiteral("velmora: the Velmora that runs did not take the files; "
                                         "opening them in a new window.\n"));
            break;
        case velmora::HandOver::NoRunningCopy:
            break;
        }
    }

    velmora::applyDarkTheme(app);
    // The system's faces: where Tahoma or Trebuchet MS are missing, use DejaVu Sans.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Trebuchet MS"), QStringLiteral("DejaVu Sans"));
    QApplication::setApplicationName(QStringLiteral("VelmoraApp"));
    // The desktop adds the display name to every window title ("Settings —
    // Velmora"); the main window's own title is the product name alone.
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    presentToDesktop(QCoreApplication::applicationDirPath());

    // Listening before the windows are made: a file opened meanwhile waits for them.
    velmora::RunningCopyServer server;
    server.listen(instance);

    VelmoraApp velmora(QCoreApplication::applicationDirPath());
    if (!request.files.isEmpty()) velmora.openFiles(request.files);
    server.deliverTo([&velmora](const QStringList& files) { velmora.openFiles(files); });
    return velmora.exec();
}

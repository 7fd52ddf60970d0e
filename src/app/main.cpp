// VelmoraApp: the application's entry. Creates the windows in their order under
// the splash, runs the message loop, and lets the windows close in order.

#include "Theme.h"
#include "VelmoraApp.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    velmora::applyDarkTheme(app);
    // The system's faces: where Tahoma or Trebuchet MS are missing, use DejaVu Sans.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Trebuchet MS"), QStringLiteral("DejaVu Sans"));
    QApplication::setApplicationName(QStringLiteral("VelmoraApp"));
    // The desktop adds the display name to every window title ("Settings —
    // Velmora"); the main window's own title is the product name alone.
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));

    VelmoraApp velmora(QCoreApplication::applicationDirPath());
    return velmora.exec();
}

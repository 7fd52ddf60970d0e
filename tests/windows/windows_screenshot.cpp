// Draws the splash, tips, help and about windows offscreen, in the
// application's theme, into PNG files for a look by eye:
// windows_screenshot <output folder> [runtime folder]. The shaped windows are
// put on a desktop-coloured backdrop through their masks, so that their
// outlines show as the window system would cut them. The runtime folder must
// hold the generated pictures and the help page (build velmora_artwork and
// velmora_data first).
#include "AboutUnit.h"
#include "HelpUnit.h"
#include "SplashUnit.h"
#include "Theme.h"
#include "TipUnit.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTextBrowser>

#include <cstdio>

namespace {

bool saveOnDesktop(QWidget& window, const QString& path)
{
    window.show();
    QApplication::processEvents();
    const QPixmap shot = window.grab();
    constexpr int Margin = 24;
    QImage desk(shot.size() + QSize(2 * Margin, 2 * Margin), QImage::Format_RGB32);
    QPainter p(&desk);
    QLinearGradient g(0, 0, 0, desk.height());
    g.setColorAt(0, QColor(0x3B, 0x4A, 0x5E));
    g.setColorAt(1, QColor(0x22, 0x2C, 0x3A));
    p.fillRect(desk.rect(), g);
    const QRegion shape = window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();
    p.setClipRegion(shape.translated(Margin, Margin));
    p.drawPixmap(Margin, Margin, shot);
    p.end();
    window.hide();
    return desk.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velmora::applyDarkTheme(app);
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Trebuchet MS"), QStringLiteral("DejaVu Sans"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: windows_screenshot <output folder> [runtime folder]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString runtime =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VELMORA_RUNTIME_DIR);
    const velmora::UrlOpener nowhere = [](const QUrl&) { return true; };

    bool ok = true;
    TSplashForm splash(runtime);
    splash.showProgress(QStringLiteral("Loading settings..."));
    ok = saveOnDesktop(splash, out.filePath(QStringLiteral("splash.png"))) && ok;

    TTipForm tips(runtime, nullptr);
    tips.NextButtonClick();
    tips.NextButtonClick();
    tips.NextButtonClick();
    tips.NextButtonClick();
    tips.NextButtonClick();
    tips.NextButtonClick(); // the longest tip
    ok = saveOnDesktop(tips, out.filePath(QStringLiteral("tips.png"))) && ok;

    TAboutForm about(runtime, nullptr, nowhere);
    ok = saveOnDesktop(about, out.filePath(QStringLiteral("about.png"))) && ok;

    THelpForm help(runtime, nullptr, nowhere);
    help.show();
    QApplication::processEvents();
    ok = help.grab().save(out.filePath(QStringLiteral("help.png"))) && ok;
    // The whole page, one screenful at a time.
    QScrollBar* bar = help.IE()->verticalScrollBar();
    for (int page = 1; bar->value() < bar->maximum(); ++page) {
        bar->setValue(bar->pageStep() * page);
        QApplication::processEvents();
        ok = help.grab().save(out.filePath(QStringLiteral("help%1.png").arg(page))) && ok;
    }
    return ok ? 0 : 1;
}

// Draws the playlist panel offscreen, in the application's theme, into PNG files
// for a look by eye: with rows, one of them playing and two selected; with its
// context menu; with a rename under way; the whole main window around it; and
// with more rows than it shows.
// playlist_screenshot <output folder> [runtime folder]. The runtime folder must
// hold the generated pictures and the demo songs; it defaults to the build's bin
// folder.
#include "BeatClock.h"
#include "EditorDoubles.h"
#include "EditorUnit.h"
#include "InputUnit.h"
#include "LiveSettings.h"
#include "MainUnit.h"
#include "MidiSystem.h"
#include "PlaylistConnection.h"
#include "PlaylistFile.h"
#include "PlaylistModel.h"
#include "PlaylistPanel.h"
#include "PlaylistQuestions.h"
#include "RecordingMidiOutput.h"
#include "Theme.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Every question is answered with "nothing chosen", so no file dialog can open and block the
// offscreen run.
struct NoQuestions : velmora::PlaylistQuestions
{
    std::optional<QString> songToAdd(QWidget*) override { return std::nullopt; }
    std::optional<QString> playlistToLoad(QWidget*) override { return std::nullopt; }
    std::optional<QString> playlistToSave(QWidget*) override { return std::nullopt; }
};

// Scaling uses FastTransformation, so each pixel grows into a square block for inspection. For
// example, a 200×300 grab at scale 3 is saved as 600×900. A write failure is reported and
// returned, and main carries on with the other shots.
bool save(const QImage& image, const QDir& out, const char* name, int scale = 1)
{
    const QImage scaled = scale == 1 ? image
                                     : image.scaled(image.size() * scale, Qt::IgnoreAspectRatio,
                                                    Qt::FastTransformation);
    const QString path = out.filePath(QLatin1String(name));
    if (!scaled.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The panel as it stands on the black window, with the menu beside it.
QImage withMenu(QWidget& panel, QMenu& menu)
{
    const QImage left = panel.grab().toImage();
    const QImage right = menu.grab().toImage();
    // The width leaves a 12-pixel gap between panel and menu plus 12 pixels to the right of the
    // menu. The height fits the panel or the menu drawn 80 pixels down. For example, a 220×400
    // panel with a 160×360 menu gives 404×440.
    QImage both(left.width() + right.width() + 24, std::max(left.height(), right.height() + 80),
                QImage::Format_RGB32);
    both.fill(Qt::black);
    QPainter p(&both);
    p.drawImage(0, 0, left);
    p.drawImage(left.width() + 12, 80, right);
    return both;
}

} // namespace

int main(int argc, char** argv)
{
    // This must be set before QApplication is constructed, because the platform plugin is chosen
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velmora::applyDarkTheme(app);
    // Fonts asked for as Tahoma are drawn with DejaVu Sans wherever Tahoma is absent.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: playlist_screenshot <output folder> [runtime folder]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString runtime =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VELMORA_RUNTIME_DIR);

    // The playlist file lives in a temporary folder that is removed when main returns.
    QTemporaryDir dir;
    const QString songs = runtime + QStringLiteral("/songs/");
    // Two entries reuse the same song files under other names.
    const QList<velmora::PlaylistEntry> entries = {
        {QStringLiteral("Evening Waltz"), songs + QStringLiteral("Evening Waltz.xms")},
        {QStringLiteral("Tarantella"), songs + QStringLiteral("Tarantella.xms")},
        {QStringLiteral("Tempo Ladder"), songs + QStringLiteral("Tempo Ladder.xms")},
        {QStringLiteral("Sunday Service, second half"),
         songs + QStringLiteral("Evening Waltz.xms")},
        {QStringLiteral("Warm-up"), songs + QStringLiteral("Tempo Ladder.xms")},
    };
    const QString playlist = dir.filePath(QStringLiteral("playlist.xmp"));
    // writePlaylistFile returns a message only when writing failed.
    if (const auto error = velmora::writePlaylistFile(playlist, entries)) {
        std::fprintf(stderr, "%s\n", qPrintable(*error));
        return 1;
    }

    std::vector<std::unique_ptr<velmora::MidiOutput>> outputs;
    outputs.push_back(std::make_unique<velmora::RecordingMidiOutput>());
    velmora::MidiSystem system(std::move(outputs));
    velmora::LiveSettings live;
    TMainForm form(system, live, runtime);
    form.LoadSkin(QStringLiteral("radar"));
    ScriptedQuestions editorQuestions;
    TInputForm input(editorQuestions, runtime);
    TEditorForm editor(input, editorQuestions, runtime);
    NoQuestions questions;
    // The connection is held by pointer so it can be destroyed explicitly, after the clock stops
    // and while form and editor still exist.
    auto connection =
        std::make_unique<velmora::PlaylistConnection>(form, editor, questions, runtime, playlist);
    velmora::PlaylistModel& model = connection->model();
    form.show();
    // Lets the shown window lay itself out and paint before anything is grabbed.
    QApplication::processEvents();

    // One row is started playing, then a second row is added to the selection, so the shot shows a
    // playing row among two selected ones.
    model.setSelection({1});
    model.PlayLabel1Click();
    model.setSelection({1, 3});
    QApplication::processEvents();
    velmora::PlaylistPanel& panel = form.playlist();
    bool ok = save(panel.grab().toImage(), out, "playlist_panel.png", 3);

    QMenu& menu = *panel.PlayListPopup();
    // Opens the menu at the panel's right edge, 80 pixels down, matching the offset withMenu draws
    // it at.
    menu.popup(panel.mapToGlobal(QPoint(panel.width(), 80)));
    QApplication::processEvents();
    // The save call comes first in each conjunction, so every shot is still taken after an earlier
    // failure.
    ok = save(withMenu(panel, menu), out, "playlist_menu.png", 2) && ok;
    // Hidden so that the menu is not in the following shots.
    menu.hide();

    model.setSelection({2});
    model.startRename();
    QApplication::processEvents();
    ok = save(panel.grab().toImage(), out, "playlist_rename.png", 3) && ok;
    // Focus goes back to the list before the whole window is grabbed.
    panel.PlayList()->setFocus();

    ok = save(form.grab().toImage(), out, "playlist_window.png") && ok;

    // More rows than the list shows: the scroll bar.
    QStringList more;
    // This adds sixteen names, with part numbers cycling 2, 3, 1. For example, i=1 gives "Set 1,
    // part 2.xms" and i=3 gives "Set 3, part 1.xms".
    for (int i = 1; i <= 16; ++i)
        more << songs + QStringLiteral("Set %1, part %2.xms").arg(i).arg(i % 3 + 1);
    model.AddLabelClick(more);
    model.setSelection({9});
    // Scrolls the list so that the selected row is in view, with the scroll bar visible.
    panel.showRow(9);
    QApplication::processEvents();
    ok = save(panel.grab().toImage(), out, "playlist_long.png", 3) && ok;
    // Stops the playback started by PlayLabel1Click before teardown.
    form.clock().StopLabelClick();
    connection.reset();
    // The exit code is 1 when any shot could not be written.
    return ok ? 0 : 1;
}

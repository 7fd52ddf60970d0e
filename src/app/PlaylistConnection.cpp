/*
 * Connects the playlist model to the main window, the song editor and the playlist panel. Host
 * adapts the window to PlaylistHost, so the model reaches the clock and song playback only through
 * the window. The constructor wires playback to the row marks, attaches the model to the panel,
 * links both editor commands, and loads the automatic playlist. The closing signal saves it again.
 * Errors found while events run are queued through showErrorLater; the save on closing shows its
 * error at once.
 */
#include "PlaylistConnection.h"

#include "AutomaticPlaylist.h"
#include "BeatClock.h"
#include "EditorUnit.h"
#include "MainUnit.h"
#include "OpenFiles.h"
#include "PlaylistModel.h"
#include "PlaylistPanel.h"
#include "SongPlayer.h"

#include <QTimer>

namespace velmora {

// The clock and song playback as the playlist reaches them: through the window.
class PlaylistConnection::Host : public PlaylistHost
{
public:
    // Holds only a reference, so the window has to outlive this host and the model that calls it.
    explicit Host(TMainForm& window) : m_window(window) {}

    bool Playing() const override { return m_window.clock().Playing(); }
    void Stop() override { m_window.clock().Stop(); }
    void StopLabelClick() override { m_window.StopLabelClick(); }
    bool PlaySong(const QString& path) override { return m_window.PlaySong(path); }
    QString CurrentSongFile() const override { return m_window.songs().CurrentSongFile(); }

private:
    TMainForm& m_window;
};

// Members are initialised in their declared order. m_host is built before m_model, which keeps a
// reference to it.
PlaylistConnection::PlaylistConnection(TMainForm& window, TEditorForm& editor,
                                       PlaylistQuestions& questions, const QString& appDir,
                                       const QString& playlistPath)
    : m_window(window), m_playlistPath(playlistPath), m_host(std::make_unique<Host>(window)),
      m_model(std::make_unique<PlaylistModel>(*m_host))
{
    PlaylistModel* model = m_model.get();
    // PlaySong marks the rows of the song it starts; the clock's Stop clears them.
    QObject::connect(&window.songs(), &SongPlayer::songStarted, model,
                     &PlaylistModel::markPlaylist);
    QObject::connect(&window.clock(), &BeatClock::stopped, model, &PlaylistModel::clearMarks);

    PlaylistPanel& panel = window.playlist();
    // The model is attached before the playlist is loaded below, so the loaded rows reach the
    // panel through the signals that attach connects.
    panel.attach(*model, questions);
    // With the window as context, the connection goes away with the window.
    QObject::connect(model, &PlaylistModel::errorOccurred, &window,
                     [this](const QString& text) { showErrorLater(text); });
    QObject::connect(&panel, &PlaylistPanel::errorOccurred, &window,
                     [this](const QString& text) { showErrorLater(text); });

    QObject::connect(model, &PlaylistModel::editorRequested, &editor,
                     [&editor](const QString& path) { editor.openInEditor(path); });
    QObject::connect(&editor, &TEditorForm::sendToPlayList, model,
                     [this](const QString& path) { sendToPlayList(path); });

    // The load runs while start-up is still underway, so its error waits for the event loop.
    if (const auto error = loadAutomaticPlaylist(*model, appDir, m_playlistPath))
        showErrorLater(*error);
    // The lambda captures this, with the model as context. The save runs while the model is still
    // alive.
    QObject::connect(&window, &TMainForm::closing, model, [this] { FormClose(); });
}

PlaylistConnection::~PlaylistConnection() = default;

void PlaylistConnection::openFiles(const QStringList& paths)
{
    if (const auto error = velmora::openFiles(*m_model, paths)) showErrorLater(*error);
    // Example: if the opened files leave row 12 selected, the list scrolls to show it. With no
    // selection, nothing scrolls.
    if (const auto row = m_model->firstSelectedRow()) m_window.playlist().showRow(*row);
}

void PlaylistConnection::sendToPlayList(const QString& path)
{
    // selectOrAppend returns the row it selected, either an existing row or a new one, and the
    // list scrolls to that row.
    m_window.playlist().showRow(m_model->selectOrAppend(path));
}

void PlaylistConnection::showErrorLater(const QString& text)
{
    // Not called when the window has gone in the meantime.
    QTimer::singleShot(0, &m_window, [&window = m_window, text] { window.showError(text); });
}

void PlaylistConnection::FormClose()
{
    // The window is about to close: the box must show now.
    if (const auto error = saveAutomaticPlaylist(*m_model, m_playlistPath))
        m_window.showError(*error);
}

} // namespace velmora

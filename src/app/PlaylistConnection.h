#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TEditorForm;
class TMainForm;

namespace velmora {

class PlaylistModel;
class PlaylistQuestions;

// The playlist attached to the main window: the model of its rows, reaching the
// clock and song playback through the window; playback marking the rows; the
// panel mirroring them; the list kept between runs in `playlistPath` (read here,
// written when the window closes); and the song editor's two links, "To
// PlayList" and "Open in Editor".
//
// Error boxes open once the event that caused them has been handled (a drop, the
// end of a rename, start-up under the splash), never in the middle of it.
class PlaylistConnection
{
public:
    // appDir: the executable's folder, with the demo songs for a first run.
    // playlistPath: the automatic playlist (see automaticPlaylistPath).
    PlaylistConnection(TMainForm& window, TEditorForm& editor, PlaylistQuestions& questions,
                       const QString& appDir, const QString& playlistPath);
    ~PlaylistConnection();

    PlaylistModel& model() { return *m_model; }
    QString playlistPath() const { return m_playlistPath; }

    // Songs and playlists from outside the window (the command line, a later
    // start): see openFiles(PlaylistModel&, ...). Problems go to the error box.
    void openFiles(const QStringList& paths);

private:
    class Host;
    void sendToPlayList(const QString& path);
    void showErrorLater(const QString& text);
    void FormClose();

    TMainForm& m_window;
    QString m_playlistPath;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<PlaylistModel> m_model;
};

} // namespace velmora

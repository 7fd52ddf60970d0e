#pragma once

#include "PlaylistFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The beat clock and song playback as the playlist reaches them. The playlist
// never holds the clock: its play commands go through these calls, and playback
// answers by marking the rows (PlaylistModel::markPlaylist, clearMarks).
class PlaylistHost
{
public:
    virtual ~PlaylistHost() = default;

    // Whether the clock runs (also while paused).
    virtual bool Playing() const = 0;
    // Stops the clock and the sound and clears the playlist marks; the pause and
    // the stop picture stay as they are.
    virtual void Stop() = 0;
    // Stop, then the pause cleared and the stop picture hidden.
    virtual void StopLabelClick() = 0;
    // Loads the song file and starts it in song mode; reports a missing or
    // unreadable file itself. It does not stop what plays: callers stop first.
    virtual bool PlaySong(const QString& path) = 0;
    // The path of the song last started, kept after it ends; empty before the first.
    virtual QString CurrentSongFile() const = 0;
};

// One row of the playlist.
struct PlaylistRow
{
    QString displayName;
    QString fileName;
    bool playing = false; // the arrow instead of the notes
    bool selected = false;
    friend bool operator==(const PlaylistRow&, const PlaylistRow&) = default;
};

// The playlist: the only copy of its rows, and every command on them. The list
// widget mirrors the rows through the signals and forwards the user's actions
// (clicks, keys, edits, drops, selection) to the methods; it keeps no row state
// of its own.
//
// Runs on the user-interface thread only; the sync server never touches it.
class PlaylistModel : public QObject
{
    Q_OBJECT
public:
    explicit PlaylistModel(PlaylistHost& host, QObject* parent = nullptr);

    // --- the rows ------------------------------------------------------------
    int rowCount() const { return int(m_rows.size()); }
    const PlaylistRow& row(int index) const { return m_rows.at(index); }
    const QList<PlaylistRow>& rows() const { return m_rows; }
    QList<PlaylistEntry> entries() const;
    QList<int> selectedRows() const;
    // The selected row with the lowest position; what every single-row command uses.
    std::optional<int> firstSelectedRow() const;

    // The selection as the user makes it in the list. Out-of-range rows are ignored.
    void setSelected(int index, bool selected);
    void setSelection(const QList<int>& indexes);

    // --- commands ------------------------------------------------------------
    // Appends one row per path, named by displayNameOf; a song already in the list
    // is added again. The selection does not change. The window's file dialog
    // chooses the paths.
    void AddLabelClick(const QStringList& paths);
    // Files dropped on the list: the song files among them are appended as by
    // AddLabelClick, and the rest (folders, other files, vanished files) are
    // named in one error. Returns how many rows were added.
    int dropFiles(const QStringList& paths);
    // Whether a dropped path is a song file the list takes.
    static bool acceptsDrop(const QString& path);

    // The song editor's "To PlayList": selects the first row whose file name is
    // exactly `path`, or else appends a row named by displayNameOf and selects
    // that. Other selected rows stay selected. Returns the row.
    int selectOrAppend(const QString& path);

    // Removes every selected row. A song that plays keeps playing.
    void RemoveLabelClick();
    void RemoveSong1Click() { RemoveLabelClick(); }

    // Exchange the first selected row's display name and file name with the row
    // above (below), then select that row and deselect the first one; every other
    // row keeps its selection. The playing mark travels with the song.
    void MoveUp1Click();
    void MoveDown1Click();

    // Whether the context menu may open now: only while a row is selected.
    bool PlayListContextPopup() const { return firstSelectedRow().has_value(); }

    // The end of an in-place rename of `index` to `caption`. An empty caption is
    // refused with an error and set back to the current name; anything else
    // (blanks, another row's name) is taken. Returns whether the name changed.
    bool PlayListEdited(int index, QString& caption);
    // F2: asks the list to start editing the first selected row. Returns false
    // when no row is selected.
    bool startRename();

    // Double click and Enter: plays the selected song; nothing without a selection.
    void PlayListDblClick();
    // Stops the clock (pause cleared), then plays the first selected row, or the
    // first row when none is selected.
    void PlayLabel1Click();
    // Stops the clock when it runs (the pause stays as it is), then plays the row
    // after the first of rows 1 .. n-1 that holds the current song, or else the
    // first row.
    void NextLabelClick();
    // Asks for the song editor with the first selected row's file.
    void OpeninEditor1Click();

    // --- the playing marks, set by song playback ------------------------------
    // Marks every row whose file name is exactly `path`, unmarks the rest.
    void markPlaylist(const QString& path);
    // The clock's Stop: every row back to the notes.
    void clearMarks();

    // --- playlist files --------------------------------------------------------
    // Replaces the rows with the file's entries, unmarked and unselected. A file
    // that cannot be read at all leaves the rows as they were; a `Song` without
    // one of its attributes ends the load with the entries before it. Returns the
    // error text for the error box, or nothing when the whole file was read.
    std::optional<QString> LoadPlayList(const QString& path);
    // Writes every row in order; the rows never change. Returns the error text.
    std::optional<QString> SavePlayList(const QString& path) const;

Q_SIGNALS:
    // The whole list was replaced: names, marks and selection.
    void rowsReset();
    // `count` rows were appended from `first` on.
    void rowsInserted(int first, int count);
    // The row at `index` was taken out; later rows moved up one place. A removal
    // of several rows sends one signal per row, in the order the rows went.
    void rowRemoved(int index);
    // The display name or the file name of the row at `index` changed, or a
    // rename was refused and the list must show the old name again.
    void rowChanged(int index);
    void marksChanged();
    // The model changed the selection itself (a move), or the list's own change
    // was taken.
    void selectionChanged();
    void renameRequested(int index);
    void editorRequested(const QString& path);
    // A text for the error box.
    void errorOccurred(const QString& text);

private:
    void playSong(int index);
    void exchangeWith(int from, int to);
    void appendRows(const QStringList& paths);

    PlaylistHost& m_host;
    QList<PlaylistRow> m_rows;
};

} // namespace velmora

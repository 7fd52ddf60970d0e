/*
 * Holds the playlist rows and carries out every command on them, announcing each change through a
 * signal the list mirrors. Selection and the playing arrow are flags on the rows, and single-row
 * commands act on firstSelectedRow. Playing goes through the host: PlayLabel1Click and
 * NextLabelClick stop first, then playSong hands the row's path to PlaySong, and playback marks
 * rows back through markPlaylist and clearMarks. LoadPlayList replaces the rows in one step, and
 * SavePlayList writes entries() out.
 */
#include "PlaylistModel.h"

#include <QFileInfo>

#include <utility>

namespace velmora {

namespace {

const QString EmptyNameMessage = QStringLiteral("Display name must have at least one character!");

} // namespace

PlaylistModel::PlaylistModel(PlaylistHost& host, QObject* parent) : QObject(parent), m_host(host) {}

QList<PlaylistEntry> PlaylistModel::entries() const
{
    QList<PlaylistEntry> result;
    result.reserve(m_rows.size());
    for (const PlaylistRow& r : m_rows)
        result.append({r.displayName, r.fileName});
    return result;
}

QList<int> PlaylistModel::selectedRows() const
{
    QList<int> result;
    for (int i = 0; i < rowCount(); ++i) {
        if (m_rows[i].selected) result.append(i);
    }
    return result;
}

std::optional<int> PlaylistModel::firstSelectedRow() const
{
    for (int i = 0; i < rowCount(); ++i) {
        if (m_rows[i].selected) return i;
    }
    return std::nullopt;
}

void PlaylistModel::setSelected(int index, bool selected)
{
    // An out-of-range index or an unchanged flag emits nothing.
    if (index < 0 || index >= rowCount() || m_rows[index].selected == selected) return;
    m_rows[index].selected = selected;
    Q_EMIT selectionChanged();
}

void PlaylistModel::setSelection(const QList<int>& indexes)
{
    bool changed = false;
    for (int i = 0; i < rowCount(); ++i) {
        // Rows not in `indexes` are deselected and indexes beyond the rows are ignored; one
        // selectionChanged covers the whole change, and none is sent when nothing differs.
        const bool selected = indexes.contains(i);
        if (m_rows[i].selected == selected) continue;
        m_rows[i].selected = selected;
        changed = true;
    }
    if (changed) Q_EMIT selectionChanged();
}

// --- adding and removing ----------------------------------------------------

void PlaylistModel::appendRows(const QStringList& paths)
{
    // An empty list emits no rowsInserted.
    if (paths.isEmpty()) return;
    const int first = rowCount();
    for (const QString& path : paths)
        m_rows.append({displayNameOf(path), path});
    // `first` is the old count, so rows first .. first+count-1 are the new ones.
    Q_EMIT rowsInserted(first, int(paths.size()));
}

void PlaylistModel::AddLabelClick(const QStringList& paths)
{
    appendRows(paths);
}

int PlaylistModel::selectOrAppend(const QString& path)
{
    for (int i = 0; i < rowCount(); ++i) {
        // Exact comparison, so the first row with an equal path wins even when the path appears
        // twice.
        if (m_rows[i].fileName == path) {
            setSelected(i, true);
            return i;
        }
    }
    const int added = rowCount();
    appendRows({path});
    // appendRows has already sent rowsInserted; setSelected then sends selectionChanged.
    setSelected(added, true);
    return added;
}

bool PlaylistModel::acceptsDrop(const QString& path)
{
    const QFileInfo info(path);
    // isFile is false for folders and vanished paths; the suffix is compared ignoring case.
    return info.isFile() && info.suffix().compare(QLatin1String("xms"), Qt::CaseInsensitive) == 0;
}

int PlaylistModel::dropFiles(const QStringList& paths)
{
    QStringList songs;
    QStringList refused;
    for (const QString& path : paths)
        (acceptsDrop(path) ? songs : refused).append(path);
    appendRows(songs);
    if (!refused.isEmpty()) {
        Q_EMIT errorOccurred(
            QStringLiteral(
                "Only Velmora songs (*.xms) can be added to the playlist. Not added:\n%1")
                .arg(refused.join(u'\n')));
    }
    return int(songs.size());
}

void PlaylistModel::RemoveLabelClick()
{
    // The row that moves into a removed row's place is looked at next.
    for (int i = 0; i < rowCount();) {
        if (!m_rows[i].selected) {
            ++i;
            continue;
        }
        m_rows.removeAt(i);
        Q_EMIT rowRemoved(i);
    }
}

// --- moving and renaming ------------------------------------------------------

void PlaylistModel::exchangeWith(int from, int to)
{
    // `from` and `to` are neighbours, never equal. Names, files and marks are swapped, while the
    // selection is set rather than swapped.
    PlaylistRow& r = m_rows[from];
    PlaylistRow& p = m_rows[to];
    std::swap(r.displayName, p.displayName);
    std::swap(r.fileName, p.fileName);
    // The arrow stays on the song that plays; left on the old place it would point
    // at a song that is not playing.
    const bool marksMoved = r.playing != p.playing;
    std::swap(r.playing, p.playing);
    p.selected = true;
    r.selected = false;
    Q_EMIT rowChanged(to);
    Q_EMIT rowChanged(from);
    if (marksMoved) Q_EMIT marksChanged();
    Q_EMIT selectionChanged();
}

void PlaylistModel::MoveUp1Click()
{
    const auto r = firstSelectedRow();
    if (!r || *r == 0) return;
    exchangeWith(*r, *r - 1);
}

void PlaylistModel::MoveDown1Click()
{
    const auto r = firstSelectedRow();
    if (!r || *r == rowCount() - 1) return;
    exchangeWith(*r, *r + 1);
}

bool PlaylistModel::PlayListEdited(int index, QString& caption)
{
    if (index < 0 || index >= rowCount()) return false;
    PlaylistRow& row = m_rows[index];
    // The caller's caption is set back to the current name, and rowChanged tells the list to show
    // that name again.
    if (caption.isEmpty()) {
        caption = row.displayName;
        Q_EMIT rowChanged(index);
        Q_EMIT errorOccurred(EmptyNameMessage);
        return false;
    }
    // An unchanged name emits nothing but still returns true.
    if (row.displayName != caption) {
        row.displayName = caption;
        Q_EMIT rowChanged(index);
    }
    return true;
}

bool PlaylistModel::startRename()
{
    const auto r = firstSelectedRow();
    if (!r) return false;
    Q_EMIT renameRequested(*r);
    return true;
}

// --- playing ------------------------------------------------------------------

void PlaylistModel::playSong(int index)
{
    // A copy: PlaySong marks the rows while it runs.
    const QString path = m_rows[index].fileName;
    m_host.PlaySong(path);
}

void PlaylistModel::PlayListDblClick()
{
    if (firstSelectedRow()) PlayLabel1Click();
}

void PlaylistModel::PlayLabel1Click()
{
    m_host.StopLabelClick(); // clears the pause as well: Play always starts unpaused
    // Without a selection the first row plays, and an empty list plays nothing after the stop.
    if (const auto r = firstSelectedRow()) {
        playSong(*r);
    } else if (rowCount() > 0) {
        playSong(0);
    }
}

void PlaylistModel::NextLabelClick()
{
    // Stop, not StopLabelClick, so a pause stays in force.
    if (m_host.Playing()) m_host.Stop();
    if (rowCount() == 0) return;
    // Before the first song the current file is empty; a row without a file name
    // must not count as holding it.
    const QString current = m_host.CurrentSongFile();
    if (!current.isEmpty()) {
        // The loop ends before the last row, so a current song found only there, or nowhere, wraps
        // to row 0. Example: rows A, B, C with C current play A; with B current they play C.
        for (int i = 0; i + 1 < rowCount(); ++i) {
            if (m_rows[i].fileName == current) {
                playSong(i + 1);
                return;
            }
        }
    }
    playSong(0);
}

void PlaylistModel::OpeninEditor1Click()
{
    if (const auto r = firstSelectedRow()) Q_EMIT editorRequested(m_rows[*r].fileName);
}

void PlaylistModel::markPlaylist(const QString& path)
{
    bool changed = false;
    for (PlaylistRow& r : m_rows) {
        // Every row with an equal path is marked, so a duplicated song shows the arrow on each
        // copy.
        const bool playing = r.fileName == path;
        changed |= r.playing != playing;
        r.playing = playing;
    }
    if (changed) Q_EMIT marksChanged();
}

void PlaylistModel::clearMarks()
{
    bool changed = false;
    for (PlaylistRow& r : m_rows) {
        changed |= r.playing;
        r.playing = false;
    }
    if (changed) Q_EMIT marksChanged();
}

// --- files ----------------------------------------------------------------------

std::optional<QString> PlaylistModel::LoadPlayList(const QString& path)
{
    PlaylistReadResult read = readPlaylistFile(path);
    // An unreadable file returns before m_rows is touched.
    if (read.status == PlaylistReadStatus::Unreadable) return read.error;

    QList<PlaylistRow> rows;
    rows.reserve(read.entries.size());
    for (PlaylistEntry& e : read.entries)
        rows.append({std::move(e.displayName), std::move(e.fileName)});
    // New rows start unmarked and unselected from PlaylistRow's defaults.
    m_rows = std::move(rows);
    // rowsReset is sent for a partial load too, before its error is returned.
    Q_EMIT rowsReset();
    if (read.status == PlaylistReadStatus::StoppedAtFaultySong) return read.error;
    return std::nullopt;
}

std::optional<QString> PlaylistModel::SavePlayList(const QString& path) const
{
    return writePlaylistFile(path, entries());
}

} // namespace velmora

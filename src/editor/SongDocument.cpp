/*
 * Turns editor edits into undo commands over the instruction table and tracks whether the song
 * differs from its file. Adding, deleting and repositioning rows each push a command, and
 * QUndoStack::push runs that command's redo at once. Each command finds its rows again by content,
 * trying a remembered index first. Property edits bypass the stack and set m_propertiesEdited
 * instead, so modified() combines that flag with the stack's clean state. captionChanged follows
 * the stack's cleanChanged signal, and markSaved, newSong and the first property edit also send
 * it.
 */
#include "SongDocument.h"

#include <QFileInfo>
#include <QUndoCommand>

#include <algorithm>

namespace velmora {

namespace {

// The commands find their rows again by content: rows equal in all their texts
// cannot be told apart, so any one of them will do. The index a row had when the
// command was made is tried first, which keeps a view's selection on the row
// the user meant.

class AddRowCommand : public QUndoCommand
{
public:
    AddRowCommand(InstructionTable& table, EditorRow row)
        : QUndoCommand(QStringLiteral("Add %1").arg(row.Instruction)), m_table(table),
          m_row(std::move(row))
    {
    }
    // The row's index after the insert is kept as the hint for undo.
    void redo() override { m_index = m_table.insertSorted(m_row); }
    void undo() override
    {
        if (const auto at = m_table.find(m_row, m_index)) m_table.removeAt(*at);
    }

private:
    InstructionTable& m_table;
    EditorRow m_row;
    int m_index = -1;
};

class DeleteRowsCommand : public QUndoCommand
{
public:
    // `indexes` ascending and without repeats.
    DeleteRowsCommand(InstructionTable& table, const QList<int>& indexes)
        : QUndoCommand(indexes.size() == 1 ? QStringLiteral("Delete Instruction")
                                           : QStringLiteral("Delete Instructions")),
          m_table(table)
    {
        // Each row is copied together with its index when the command is made, before anything is
        // deleted.
        for (int i : indexes)
            m_rows.append({table.row(i), i});
    }
    void redo() override
    {
        // From the last, so the indexes of the rows still to go stay valid.
        for (auto it = m_rows.crbegin(); it != m_rows.crend(); ++it) {
            if (const auto at = m_table.find(it->row, it->index)) m_table.removeAt(*at);
        }
    }
    void undo() override
    {
        // Rows go back through insertSorted, so each lands at its sorted place whatever order they
        // are inserted in.
        for (const Entry& e : m_rows)
            m_table.insertSorted(e.row);
    }

private:
    struct Entry
    {
        EditorRow row;
        int index;
    };
    InstructionTable& m_table;
    QList<Entry> m_rows;
};

class EditPositionCommand : public QUndoCommand
{
public:
    EditPositionCommand(InstructionTable& table, int index, EditorRow after)
        : QUndoCommand(QStringLiteral("Move to %1").arg(after.Position)), m_table(table),
          m_before(table.row(index)), m_after(std::move(after)), m_index(index)
    {
    }
    void redo() override { m_index = move(m_before, m_after); }
    void undo() override { m_index = move(m_after, m_before); }

private:
    int move(const EditorRow& from, const EditorRow& to)
    {
        const auto at = m_table.find(from, m_index);
        if (!at) return -1;
        m_table.replaceAt(*at, to);
        // After replaceAt resorts, the row's new index is looked up without a hint (the first row
        // with this content) and becomes the hint for the next undo or redo; the result is -1 if
        // the row is not found.
        return int(m_table.find(to).value_or(-1));
    }

    InstructionTable& m_table;
    EditorRow m_before;
    EditorRow m_after;
    int m_index;
};

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

SongDocument::SongDocument(QObject* parent) : QObject(parent)
{
    connect(&m_undo, &QUndoStack::cleanChanged, this, &SongDocument::captionChanged);
}

SongDocument::~SongDocument()
{
    disconnect(&m_undo, nullptr, this, nullptr);
}

void SongDocument::AddInstruction(int bar, int beat, const QString& type, const QString& value)
{
    m_undo.push(new AddRowCommand(m_table, EditorRow{positionText(bar, beat), type, value}));
}

void SongDocument::deleteRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // The list is sorted, duplicates are removed and then out-of-range indexes are dropped: [3, 1,
    // 3, 9] on a five-row table becomes [1, 3], the form DeleteRowsCommand requires.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int r) { return r < 0 || r >= m_table.rowCount(); });
    if (rows.isEmpty()) return;
    m_undo.push(new DeleteRowsCommand(m_table, rows));
}

std::optional<QString> SongDocument::editPosition(int row, const QString& text)
{
    // A row outside the table yields no message, and the edit is dropped without one.
    if (row < 0 || row >= m_table.rowCount()) return std::nullopt;
    const auto position = acceptablePosition(text);
    if (!position) return wrongBarMessage();
    EditorRow after = m_table.row(row);
    // Written back in the column's own form (no leading zeros), which is how
    // the file will read it anyway.
    after.Position = positionText(position->bar, position->beat);
    // A text that names the same position as before pushes no command, so no empty undo step
    // appears and the modified state stays as it is.
    if (after == m_table.row(row)) return std::nullopt;
    m_undo.push(new EditPositionCommand(m_table, row, std::move(after)));
    return std::nullopt;
}

void SongDocument::setTitle(const QString& text)
{
    setProperty(&SongProperties::Title, text);
}

void SongDocument::setArtist(const QString& text)
{
    setProperty(&SongProperties::Artist, text);
}

void SongDocument::setAuthor(const QString& text)
{
    setProperty(&SongProperties::Author, text);
}

void SongDocument::setProperty(QString SongProperties::*field, const QString& text)
{
    if (m_properties.*field == text) return;
    m_properties.*field = text;
    Q_EMIT propertiesChanged();
    // Only the first property edit after a save, load or New sets the flag; the caption changes
    // only if the song was not already modified by undoable edits.
    if (m_propertiesEdited) return;
    const bool wasModified = modified();
    m_propertiesEdited = true;
    if (!wasModified) Q_EMIT captionChanged();
}

void SongDocument::newSong()
{
    m_table.replaceAll({});
    m_properties = {};
    m_fileName.clear();
    m_propertiesEdited = false;
    // Clearing leaves the stack clean; captionChanged is still sent explicitly because the file
    // name was dropped.
    m_undo.clear();
    Q_EMIT propertiesChanged();
    Q_EMIT captionChanged();
}

std::optional<QString> SongDocument::LoadSong(const QString& path)
{
    EditorSong song = readSongForEditor(path);
    // This returns before anything is touched, so a failed read leaves the song, its file name and
    // its modified state unchanged.
    if (!song.ok()) return song.Error;

    if (song.Properties.Title) m_properties.Title = *song.Properties.Title;
    if (song.Properties.Artist) m_properties.Artist = *song.Properties.Artist;
    if (song.Properties.Author) m_properties.Author = *song.Properties.Author;
    m_table.replaceAll(std::move(song.Rows));
    m_undo.clear();
    Q_EMIT propertiesChanged();
    markSaved(path);
    return std::nullopt;
}

std::optional<QString> SongDocument::SaveSong(const QString& path)
{
    if (auto error = writeEditorSongFile(path, m_properties, m_table.rows())) return error;
    markSaved(path);
    return std::nullopt;
}

void SongDocument::markSaved(const QString& path)
{
    m_fileName = path;
    m_propertiesEdited = false;
    m_undo.setClean();
    // setClean signals only a change of clean state; the explicit signal covers a new file name on
    // a song that was already clean.
    Q_EMIT captionChanged();
}

QString SongDocument::caption() const
{
    QString caption = QStringLiteral("Song Editor");
    if (!m_fileName.isEmpty()) caption += QStringLiteral(" - ") + fileNameOf(m_fileName);
    if (modified()) caption += QStringLiteral(" *");
    return caption;
}

QString SongDocument::displayName() const
{
    if (!m_fileName.isEmpty()) return fileNameOf(m_fileName);
    // The title is trimmed, so a title made only of spaces counts as none.
    if (!m_properties.Title.trimmed().isEmpty()) return m_properties.Title.trimmed();
    return QStringLiteral("Untitled");
}

QString SongDocument::proposedFileName() const
{
    QString name = m_properties.Title.trimmed();
    // A title may hold anything; a file name may hold neither a folder separator
    // nor a NUL, and names starting with "." would be hidden.
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20) c = u'_';
    }
    // For example, a title of "../My Song" becomes ".._My Song", then "_My Song", and finally "_My
    // Song.xms".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // A title that is empty, blank or made only of dots proposes no name.
    if (name.isEmpty()) return {};
    return name + QStringLiteral(".xms");
}

} // namespace velmora

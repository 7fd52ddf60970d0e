#pragma once

#include "InstructionTable.h"
#include "SongFile.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <optional>

namespace velmora {

// The song in the editor: its instruction table, its three properties, the file
// it is bound to and whether it holds changes that file does not.
//
// Changes to the table go through the undo stack. The properties are not undone
// (the properties dialog edits them in place, and its Cancel keeps what was
// typed), but editing them marks the song modified like any other change.
// Loading and saving are all or nothing: an error leaves the song, its binding
// and its modified state as they were.
class SongDocument : public QObject
{
    Q_OBJECT
public:
    explicit SongDocument(QObject* parent = nullptr);
    // The undo stack is destroyed after the fields and reports itself clean as it
    // goes; by then nothing may hear from a half-destroyed document.
    ~SongDocument() override;

    InstructionTable& table() { return m_table; }
    const InstructionTable& table() const { return m_table; }
    QUndoStack& undoStack() { return m_undo; }

    // --- edits (undoable) -------------------------------------------------------
    void AddInstruction(int bar, int beat, const QString& type, const QString& value);
    // Deletes these rows (indexes into the table); nothing happens for none.
    void deleteRows(QList<int> rows);
    // An in-place edit of a row's position. Returns the error text and changes
    // nothing when the text is not a position a song can hold.
    std::optional<QString> editPosition(int row, const QString& text);

    // --- properties -------------------------------------------------------------
    const SongProperties& properties() const { return m_properties; }
    void setTitle(const QString& text);
    void setArtist(const QString& text);
    void setAuthor(const QString& text);

    // --- the file -----------------------------------------------------------------
    // Empties the table and the properties and unbinds the song.
    void newSong();
    // Replaces the table and the properties by the file's (a property the file
    // lacks keeps its text) and binds the song to it. Returns the error text.
    std::optional<QString> LoadSong(const QString& path);
    // Writes the song and binds it to the path. Returns the error text.
    std::optional<QString> SaveSong(const QString& path);

    QString EditorFileName() const { return m_fileName; }
    bool modified() const { return m_propertiesEdited || !m_undo.isClean(); }
    // "Song Editor", "Song Editor - name.xms", with " *" while modified.
    QString caption() const;
    // How the unsaved-changes question names the song: its file's name, else
    // its title, else "Untitled".
    QString displayName() const;
    // The file name the save dialog proposes for an unbound song: the title, with
    // characters that cannot stand in a file name replaced.
    QString proposedFileName() const;

Q_SIGNALS:
    // The properties changed (an edit, a load, New); whoever shows them follows.
    void propertiesChanged();
    // The caption changed: another file, or the modified state.
    void captionChanged();

private:
    void setProperty(QString SongProperties::*field, const QString& text);
    void markSaved(const QString& path);

    InstructionTable m_table;
    QUndoStack m_undo;
    SongProperties m_properties;
    QString m_fileName;
    bool m_propertiesEdited = false;
};

} // namespace velmora

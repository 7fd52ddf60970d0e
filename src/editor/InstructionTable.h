#pragma once

#include "SongFile.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>

namespace velmora {

// A position text "bar.beat" split at its first "."; nothing unless both parts
// are decimal integers.
struct Position
{
    int bar = 0;
    int beat = 1;
    friend bool operator==(const Position&, const Position&) = default;
};
std::optional<Position> parsePosition(QStringView text);
QString positionText(int bar, int beat);

// What an in-place edit of a position may become: bar "." beat with bar from −1
// (the count-in bar) and beat from 1, because the song readers refuse anything
// else and a song saved with it could not be opened again.
std::optional<Position> acceptablePosition(QStringView text);
QString wrongBarMessage();

// The song editor's order: bar, then beat, as numbers; then the instruction
// text with ASCII letters compared without regard to case.
bool rowLess(const EditorRow& a, const EditorRow& b);

// The editor's instructions as a table of three texts (position, instruction,
// value), always in rowLess order. Rows keep their order among equals: a row
// added goes after those it equals. Re-sorting moves persistent indexes with
// their rows, so a view's selection follows the rows it had selected.
//
// Only the position column is editable; the table does not change itself when
// the view commits an edit, but reports it (positionEdited), so the owner can
// check the text and record the change for undo.
class InstructionTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        BarColumn = 0,
        TypeColumn = 1,
        ValueColumn = 2,
    };
    static constexpr int ColumnCount = 3;

    explicit InstructionTable(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const QList<EditorRow>& rows() const { return m_rows; }
    const EditorRow& row(int index) const { return m_rows.at(index); }

    // Puts the row at its sorted place and returns its index.
    int insertSorted(const EditorRow& row);
    // The index of a row with exactly this content, preferring `hint`.
    std::optional<int> find(const EditorRow& row, int hint = -1) const;
    void removeAt(int index);
    // Replaces a row's content, then moves it to its sorted place.
    void replaceAt(int index, const EditorRow& row);
    // Everything at once (a loaded song, a new one), sorted.
    void replaceAll(QList<EditorRow> rows);

Q_SIGNALS:
    // The view committed a position text for this row.
    void positionEdited(int row, const QString& text);

private:
    void resort();

    QList<EditorRow> m_rows;
};

} // namespace velmora

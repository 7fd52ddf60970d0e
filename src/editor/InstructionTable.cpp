/*
 * Supports the song editor's instruction table. Position texts are parsed into a bar and a beat,
 * and rowLess orders rows by those numbers and then by the instruction, folding only ASCII case.
 * InstructionTable keeps m_rows in that order: insertSorted and replaceAll place rows by it, and
 * replaceAt hands a changed row to resort, which moves persistent indexes along with their rows.
 * Edits from a view are never applied here; setData only emits positionEdited and refuses, so the
 * owner must check the text and call replaceAt.
 */
#include "InstructionTable.h"

#include "InputRules.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace velmora {

namespace {

char16_t asciiLower(QChar c)
{
    const char16_t u = c.unicode();
    // Only 'A' to 'Z' are lowered; any other code unit, such as an accented capital, comes back
    // unchanged.
    return u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u;
}

// Only ASCII letters fold: the order must not depend on the user's locale.
int compareAsciiCaseless(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = asciiLower(a[i]);
        const char16_t y = asciiLower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" against "abc" gives
    // -1, while "Tempo" against "tempo" gives 0.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Every row the editor makes has a readable position; should one not, it sorts
// last instead of breaking the order of the others.
std::pair<int, int> sortKey(const EditorRow& row)
{
    // "3.2" gives (3, 2), and the pair compares the bar first, so 2.9 sorts before 3.1; a text
    // parsePosition refuses gets (INT_MAX, INT_MAX).
    if (const auto p = parsePosition(row.Position)) return {p->bar, p->beat};
    constexpr int Last = std::numeric_limits<int>::max();
    return {Last, Last};
}

} // namespace

std::optional<Position> parsePosition(QStringView text)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0) return std::nullopt;
    const auto bar = parseDecimal(text.left(dot));
    const auto beat = parseDecimal(text.mid(dot + 1));
    if (!bar || !beat) return std::nullopt;
    return Position{*bar, *beat};
}

QString positionText(int bar, int beat)
{
    return QStringLiteral("%1.%2").arg(bar).arg(beat);
}

std::optional<Position> acceptablePosition(QStringView text)
{
    const auto p = parsePosition(text);
    // "-1.1" (the count-in bar) passes, while "-2.1" or "3.0" give nothing.
    if (!p || p->bar < -1 || p->beat < 1) return std::nullopt;
    return p;
}

QString wrongBarMessage()
{
    return QStringLiteral("Wrong bar number!");
}

bool rowLess(const EditorRow& a, const EditorRow& b)
{
    const auto ka = sortKey(a);
    const auto kb = sortKey(b);
    // Rows with equal keys and caseless-equal instructions compare false both ways, which lets
    // upper_bound and stable_sort keep their existing order.
    if (ka != kb) return ka < kb;
    return compareAsciiCaseless(a.Instruction, b.Instruction) < 0;
}

int InstructionTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InstructionTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InstructionTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const EditorRow& r = m_rows.at(index.row());
    switch (index.column()) {
    case BarColumn:
        return r.Position;
    case TypeColumn:
        return r.Instruction;
    case ValueColumn:
        return r.Value;
    default:
        return {};
    }
}

QVariant InstructionTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case BarColumn:
        return QStringLiteral("Bar");
    case TypeColumn:
        return QStringLiteral("Instruction Type");
    case ValueColumn:
        return QStringLiteral("Value");
    default:
        return {};
    }
}

Qt::ItemFlags InstructionTable::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the bar column gets Qt::ItemIsEditable, so a view opens an editor on that column alone.
    if (index.isValid() && index.column() == BarColumn) f |= Qt::ItemIsEditable;
    return f;
}

bool InstructionTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != BarColumn) return false;
    Q_EMIT positionEdited(index.row(), value.toString());
    // The owner changes the row if it accepts the text; the view must not assume
    // it took the text as it stands.
    return false;
}

int InstructionTable::insertSorted(const EditorRow& row)
{
    // upper_bound places the row after every row it equals: with rows at 1.1, 2.1 and 2.1, a new
    // 2.1 row lands at index 3.
    const auto at = std::upper_bound(m_rows.cbegin(), m_rows.cend(), row, rowLess);
    const int index = int(at - m_rows.cbegin());
    beginInsertRows({}, index, index);
    m_rows.insert(index, row);
    endInsertRows();
    return index;
}

std::optional<int> InstructionTable::find(const EditorRow& row, int hint) const
{
    // The hint is tried first because equal rows can't be told apart; otherwise indexOf returns
    // the first equal row.
    if (hint >= 0 && hint < m_rows.size() && m_rows.at(hint) == row) return hint;
    const qsizetype at = m_rows.indexOf(row);
    if (at < 0) return std::nullopt;
    return int(at);
}

void InstructionTable::removeAt(int index)
{
    beginRemoveRows({}, index, index);
    m_rows.removeAt(index);
    endRemoveRows();
}

void InstructionTable::replaceAt(int index, const EditorRow& row)
{
    m_rows[index] = row;
    // dataChanged is sent for the row's old index before resort, which may then move the row
    // elsewhere.
    Q_EMIT dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
    resort();
}

void InstructionTable::replaceAll(QList<EditorRow> rows)
{
    beginResetModel();
    // The sort is stable, so rows equal under rowLess keep the order they had in the given list.
    std::stable_sort(rows.begin(), rows.end(), rowLess);
    m_rows = std::move(rows);
    endResetModel();
}

void InstructionTable::resort()
{
    const int n = int(m_rows.size());
    QList<int> order(n); // order[new row] = old row
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return rowLess(m_rows.at(a), m_rows.at(b)); });
    // If order is the identity permutation, nothing moved and no layout signals are sent.
    if (std::is_sorted(order.cbegin(), order.cend())) return;

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newRowOf(n);
    QList<EditorRow> sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i) {
        // newRowOf inverts order: old keys (2.1, 1.1, 3.1) give order [1, 0, 2], so newRowOf[0] =
        // 1 and a persistent index on old row 0 moves to row 1.
        newRowOf[order[i]] = i;
        sorted.append(m_rows.at(order[i]));
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(newRowOf[i.row()], i.column()));
    // The persistent indexes are remapped between layoutAboutToBeChanged and layoutChanged, as
    // Qt's layout-change protocol expects.
    changePersistentIndexList(from, to);
    m_rows = std::move(sorted);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace velmora

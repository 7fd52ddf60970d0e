/*
 * Exercises the editor's instruction model and its timeline. InstructionTable keeps its rows
 * ordered by bar as a number, then beat as a number, then instruction type without regard to case,
 * both on insertSorted and on replaceAt. A reorder keeps a QItemSelectionModel's persistent
 * indexes on the rows that moved. acceptablePosition decides which "bar.beat" texts are positions.
 * Timeline clamps bar and beat into its limits, and each enlarge click raises the bar limit by
 * ten.
 */
#include "InstructionTable.h"
#include "Timeline.h"

#include <QItemSelectionModel>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Collects the Position column in model order, so a case can compare the whole order at once.
QStringList positions(const InstructionTable& t)
{
    QStringList out;
    for (const EditorRow& r : t.rows())
        out << r.Position;
    return out;
}

// Collects the Instruction column in model order.
QStringList types(const InstructionTable& t)
{
    QStringList out;
    for (const EditorRow& r : t.rows())
        out << r.Instruction;
    return out;
}

} // namespace

TEST(InstructionTable, SortsByBarAndBeatAsNumbersThenByTypeWithoutCase)
{
    struct Case
    {
        const char* name;
        QList<EditorRow> added; // in this order
        QStringList positions;
        QStringList types;
    };
    // Rows are inserted out of order. Sorting the text would put "1.10" before "1.9" and "10.1"
    // before "2.1", which these expectations rule out. In the last case, types that match without
    // case keep their insertion order: "change tempo" was added first and stays first, though
    // code-point order would put "C" before "c".
    const Case cases[] = {
        {"beats as numbers",
         {{"1.2", "Display Lyrics", "a"},
          {"1.10", "Display Lyrics", "b"},
          {"1.9", "Display Lyrics", "c"}},
         {"1.2", "1.9", "1.10"},
         {"Display Lyrics", "Display Lyrics", "Display Lyrics"}},
        {"bars as numbers, the count-in bar first",
         {{"10.1", "Change Tempo", "90"},
          {"2.1", "Change Tempo", "80"},
          {"-1.1", "Display Lyrics", "count"}},
         {"-1.1", "2.1", "10.1"},
         {"Display Lyrics", "Change Tempo", "Change Tempo"}},
        {"types at one position",
         {{"3.1", "Time Signature", "3/4"},
          {"3.1", "Display Lyrics", ""},
          {"3.1", "Change Tempo", "90"},
          {"3.1", "Change Instrument", "Claves"}},
         {"3.1", "3.1", "3.1", "3.1"},
         {"Change Instrument", "Change Tempo", "Display Lyrics", "Time Signature"}},
        {"a namesake in other letter case sorts with its namesake, after it",
         {{"0.1", "Display Lyrics", ""},
          {"0.1", "change tempo", "a"},
          {"0.1", "Change Instrument", ""},
          {"0.1", "Change Tempo", "b"}},
         {"0.1", "0.1", "0.1", "0.1"},
         {"Change Instrument", "change tempo", "Change Tempo", "Display Lyrics"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstructionTable t;
        for (const EditorRow& r : c.added)
            t.insertSorted(r);
        EXPECT_EQ(positions(t), c.positions);
        EXPECT_EQ(types(t), c.types);
    }
}

TEST(InstructionTable, OnlyBarDotBeatIntegersArePositionsASongCanHold)
{
    struct Case
    {
        const char* text;
        std::optional<Position> expected;
    };
    // The bar may be -1, the count-in bar, but no lower, and the beat must be at least 1. Leading
    // zeros are accepted and dropped. "150.1" passes although the timeline's default bar limit is
    // 100, so these texts are checked without that limit.
    const Case cases[] = {
        {"7.2", Position{7, 2}},   {"0.1", Position{0, 1}},     {"-1.4", Position{-1, 4}},
        {"07.02", Position{7, 2}}, {"150.1", Position{150, 1}}, {"7", std::nullopt},
        {"x.y", std::nullopt},     {"7.", std::nullopt},        {".2", std::nullopt},
        {"7.2.1", std::nullopt},   {"7.0", std::nullopt},       {"-2.1", std::nullopt},
        {" 7.2", std::nullopt},    {"7,2", std::nullopt},       {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(acceptablePosition(QString::fromLatin1(c.text)), c.expected);
    }
}

// A view keeps its selection through persistent indexes: a row that moves when
// its position changes stays selected, and the rows it passes keep theirs.
TEST(InstructionTable, SelectionFollowsRowsWhenTheyAreSortedAgain)
{
    InstructionTable t;
    // Each row's Value is its own starting position, so the row can still be recognised after it
    // moves.
    for (const char* p : {"1.1", "2.1", "3.1", "4.1"})
        t.insertSorted({p, "Display Lyrics", QString::fromLatin1(p)});
    QItemSelectionModel selection(&t);
    // Rows 0 and 2 ("1.1" and "3.1") are selected.
    selection.select(t.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(t.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Row 0 moves to index 2 while "3.1" shifts from index 2 to 1. The selection has to follow
    // both shifts; indexes held by row number would have pointed at "2.1" and "3.5" instead.
    t.replaceAt(0, {"3.5", "Display Lyrics", "1.1"}); // the first row moves behind 3.1
    EXPECT_EQ(positions(t), (QStringList{"2.1", "3.1", "3.5", "4.1"}));
    QStringList selectedValues;
    for (const QModelIndex& i : selection.selectedRows())
        selectedValues << t.row(i.row()).Value;
    // Sorted so the comparison does not depend on the order in which selectedRows returns the
    // rows.
    selectedValues.sort();
    EXPECT_EQ(selectedValues, (QStringList{"1.1", "3.1"}));
}

TEST(Timeline, BarLimitGrowsByTenPerClickAndValuesAreBroughtIntoRange)
{
    Timeline t;
    t.setBar(150);
    // The first clamp shows that the bar limit starts at 100.
    EXPECT_EQ(t.Bar(), 100);
    t.EnlargeButtonClick();
    EXPECT_EQ(t.limit(), 110);
    t.setBar(150);
    EXPECT_EQ(t.Bar(), 110);
    // Four more clicks raise the limit from 110 to 150, so this setBar(150) is kept as given.
    t.EnlargeButtonClick();
    t.EnlargeButtonClick();
    t.EnlargeButtonClick();
    t.EnlargeButtonClick();
    t.setBar(150);
    EXPECT_EQ(t.Bar(), 150);

    // The bar is clamped up to 0 and the beat up to 1, so the timeline's lowest bar is 0, even
    // though positions accept -1.
    t.moveTo(-5, 0);
    EXPECT_EQ(t.Position(), "0.1");
    // The beat is clamped to 100. Setting it directly leaves timeEnabled off, while scrollTo turns
    // it on.
    t.setBeat(101);
    EXPECT_EQ(t.Beat(), 100);
    EXPECT_FALSE(t.timeEnabled());
    t.scrollTo(7); // dragging the scroll bar starts the bar at its first beat
    EXPECT_EQ(t.Position(), "7.1");
    EXPECT_TRUE(t.timeEnabled());
}

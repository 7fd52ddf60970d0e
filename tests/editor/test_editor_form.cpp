/*
 * These tests cover the song editor window itself, and each one starts from a fresh editor built
 * by the rig's create(). They check the tool buttons' icons and texts, which come from the rig's
 * one-colour icon files. They also check how the bar, beat and scroll bar controls follow each
 * other, in-place editing of a row's position, deleting, undo and redo, the caption and saving.
 * Further tests cover the unsaved-changes question on New, Open and exit, sending a song to a
 * playlist and opening one from it. Results are read from rows(), the caption and what
 * ScriptedQuestions recorded being asked. Save, open and save-changes answers are queued in
 * ScriptedQuestions before the action that asks.
 */
#include "EditorRig.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using velmora::SaveChangesAnswer;
using Button = TEditorForm::Button;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes, so a missing file compares like an empty
    // one.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Every icon is one flat colour, so the centre pixel tells which file a button was given.
QRgb iconCentre(const QToolButton* b)
{
    const QImage image = b->icon().pixmap(24, 24).toImage();
    // A null image gives 0, and that can never match an iconColor, because those colours are
    // opaque and their alpha is 0xFF.
    if (image.isNull()) return 0;
    return image.pixel(12, 12);
}

class EditorFormTest : public EditorRig
{
protected:
    // Opens the in-place editor on a row's position, types the text and presses
    // the key (Return accepts, Escape cancels).
    QLineEdit* beginEdit(int row)
    {
        QTableView* view = editor->Editor();
        // Column 0 holds the position. Opening its editor creates a QLineEdit inside the viewport,
        // and this returns null when no editor opened.
        const QModelIndex index = view->model()->index(row, 0);
        view->setCurrentIndex(index);
        view->edit(index);
        return view->viewport()->findChild<QLineEdit*>();
    }
    void editPosition(int row, const QString& text, Qt::Key key = Qt::Key_Return)
    {
        QLineEdit* line = beginEdit(row);
        ASSERT_NE(line, nullptr);
        line->setText(text);
        QTest::keyClick(line, key);
        // The view commits the text in an event of its own, and the error box
        // is posted behind that one.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    void selectRows(std::initializer_list<int> rows)
    {
        // The old selection is cleared first, so an empty list leaves nothing selected.
        QItemSelectionModel* s = editor->Editor()->selectionModel();
        s->clearSelection();
        for (int r : rows)
            s->select(editor->Editor()->model()->index(r, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

TEST_F(EditorFormTest, ButtonsShowTheIconsOfTheirImageIndexesAndTheSplashSaysSo)
{
    TEditorForm& e = create();
    // Building the editor sends exactly one splash message and reports no error.
    EXPECT_EQ(splash, QStringList{"Loading icons..."});
    EXPECT_TRUE(questions.errors.isEmpty());
    struct Case
    {
        Button button;
        const char* caption;
        const char* hint;
        std::size_t icon;
    };
    // Buttons do not take icons in their own order; for example, New shows file 4 and Lyrics shows
    // file 0. Each icon's hue is its index times 36, so the ten files have distinct colours.
    const Case cases[] = {
        {Button::New, "New", "New Song", 4},
        {Button::Open, "Open", "Open Song", 1},
        {Button::Save, "Save", "Save Song", 2},
        {Button::ToPlayList, "To PlayList", "Save, send to PlayList and close", 8},
        {Button::Tempo, "Tempo", "Change Tempo", 3},
        {Button::Time, "Time", "Change Time Signature", 7},
        {Button::Lyrics, "Lyrics", "Add Lyrics", 0},
        {Button::Instrument, "Instrument", "Change Instrument", 9},
        {Button::Delete, "Delete", "Delete Instruction(s)", 6},
        {Button::Properties, "Properties", "Song Properties", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const QToolButton* b = e.button(c.button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), c.caption);
        EXPECT_EQ(b->toolTip(), c.hint);
        EXPECT_EQ(iconCentre(b), iconColor(c.icon).rgb());
    }
}

TEST_F(EditorFormTest, AnUnreadableIconIsReportedAndTheIconsAfterItAreNotLoaded)
{
    // With save.ico gone, loading stops at that file. Icons 0 and 1 were read before it and still
    // show, while Save's icon and those with higher indexes, such as Tempo (3) and Properties (5),
    // stay empty.
    ASSERT_TRUE(QFile::remove(iconPath(2))); // save.ico
    TEditorForm& e = create();
    ASSERT_EQ(questions.errors.size(), 1);
    EXPECT_TRUE(questions.errors[0].contains("save.ico")) << questions.errors[0].toStdString();
    EXPECT_EQ(iconCentre(e.button(Button::Lyrics)), iconColor(0).rgb());
    EXPECT_EQ(iconCentre(e.button(Button::Open)), iconColor(1).rgb());
    EXPECT_TRUE(e.button(Button::Save)->icon().isNull());
    EXPECT_TRUE(e.button(Button::Tempo)->icon().isNull());
    EXPECT_TRUE(e.button(Button::Properties)->icon().isNull());
}

TEST_F(EditorFormTest, TimelineControlsFollowEachOther)
{
    TEditorForm& e = create();
    EXPECT_EQ(e.PosEdit()->value(), 0);
    EXPECT_EQ(e.BeatEdit()->value(), 1);
    EXPECT_TRUE(e.action(Button::Time)->isEnabled());

    // A time signature only on the first beat.
    e.BeatEdit()->setValue(2);
    // A time signature can only sit on beat 1, so beat 2 disables Time. Changing the bar alone
    // keeps the beat at 2.
    EXPECT_FALSE(e.action(Button::Time)->isEnabled());
    e.PosEdit()->setValue(12);
    EXPECT_EQ(e.PosScroll()->value(), 12);
    EXPECT_FALSE(e.action(Button::Time)->isEnabled());

    // Dragging the scroll bar starts the bar at its first beat.
    e.PosScroll()->setValue(30);
    EXPECT_EQ(e.PosEdit()->value(), 30);
    EXPECT_EQ(e.BeatEdit()->value(), 1);
    EXPECT_TRUE(e.action(Button::Time)->isEnabled());

    // 100 bars until the timeline is enlarged, ten more per click.
    e.PosEdit()->setValue(150);
    // The bar field stops at 100 until the timeline is enlarged, so 150 becomes 100. After two
    // clicks the limit is 120, so 150 becomes 120.
    EXPECT_EQ(e.PosEdit()->value(), 100);
    QTest::mouseClick(e.EnlargeButton(), Qt::LeftButton);
    EXPECT_EQ(e.PosEdit()->maximum(), 110);
    EXPECT_EQ(e.PosScroll()->maximum(), 110);
    QTest::mouseClick(e.EnlargeButton(), Qt::LeftButton);
    e.PosEdit()->setValue(150);
    EXPECT_EQ(e.PosEdit()->value(), 120);
    EXPECT_EQ(e.PosScroll()->value(), 120);
}

TEST_F(EditorFormTest, SelectingARowMovesTheTimelineThereAndAddingMovesItBack)
{
    TEditorForm& e = create();
    e.AddInstruction(3, 2, "Change Tempo", "90");
    e.AddInstruction(150, 1, "Display Lyrics", "far");
    e.AddInstruction(5, 3, "Display Lyrics", "x");
    // Adding does not move the timeline unless a row is selected.
    EXPECT_EQ(e.PosEdit()->value(), 0); // nothing selected: the timeline stays

    // The rows are sorted by number, not as text: 3.2, 5.3, 150.1. Index 1 is therefore 5.3.
    selectRows({1}); // 5.3
    EXPECT_EQ(e.PosEdit()->value(), 5);
    EXPECT_EQ(e.BeatEdit()->value(), 3);
    EXPECT_FALSE(e.action(Button::Time)->isEnabled());

    e.PosScroll()->setValue(40);
    // The 5.3 row stays selected, so after adding, the timeline goes back to it. The rows are now
    // 3.2, 5.3, 40.1, 150.1.
    e.AddInstruction(40, 1, "Display Lyrics", "later");
    EXPECT_EQ(e.PosEdit()->value(), 5);
    EXPECT_EQ(e.BeatEdit()->value(), 3);

    // A row beyond the limit puts the limit into the bar field.
    selectRows({3});
    EXPECT_EQ(e.document().table().row(3).Position, "150.1");
    // Bar 150 is over the limit of 100, so the field shows the limit with beat 1.
    EXPECT_EQ(e.PosEdit()->value(), 100);
    EXPECT_EQ(e.BeatEdit()->value(), 1);
}

TEST_F(EditorFormTest, InPlacePositionEdits)
{
    struct Case
    {
        const char* text;
        bool accepted;
        QStringList rows;
        const char* timeline; // the edited row stays selected, wherever it went
    };
    const QStringList before{"1.1 Change Tempo 90", "4.1 Display Lyrics a", "9.1 Display Lyrics b"};
    // A bare bar, text that is not a number, and beat 0 are all refused with one error box, and
    // the edited row keeps 1.1. An accepted 7.2 moves the row between 4.1 and 9.1. An accepted
    // -1.1 keeps the row first, while the bar field, whose lowest value is 0, shows 0.1.
    const Case cases[] = {
        {"7", false, before, "1.1"},
        {"x.y", false, before, "1.1"},
        {"7.0", false, before, "1.1"},
        {"7.2",
         true,
         {"4.1 Display Lyrics a", "7.2 Change Tempo 90", "9.1 Display Lyrics b"},
         "7.2"},
        {"-1.1",
         true,
         {"-1.1 Change Tempo 90", "4.1 Display Lyrics a", "9.1 Display Lyrics b"},
         "0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TEditorForm& e = create();
        e.show();
        e.AddInstruction(1, 1, "Change Tempo", "90");
        e.AddInstruction(4, 1, "Display Lyrics", "a");
        e.AddInstruction(9, 1, "Display Lyrics", "b");
        // Clearing here leaves only the errors caused by the edit.
        questions.errors.clear();
        editPosition(0, QString::fromLatin1(c.text));
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(questions.errors, c.accepted ? QStringList{} : QStringList{"Wrong bar number!"});
        EXPECT_FALSE(e.InPlaceEditing());
        EXPECT_EQ(e.timelinePosition().Position(), c.timeline);
    }
}

TEST_F(EditorFormTest, DeleteKeyDeletesTheSelectedRowsExceptWhileAPositionIsEdited)
{
    TEditorForm& e = create();
    e.show();
    for (int bar : {1, 2, 3, 4})
        e.AddInstruction(bar, 1, "Display Lyrics", QString::number(bar));

    QLineEdit* line = beginEdit(1);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(e.InPlaceEditing());
    selectRows({0, 2});
    // While a position is being edited in place, the Delete key on the table is ignored.
    QTest::keyClick(e.Editor(), Qt::Key_Delete);
    EXPECT_EQ(rows().size(), 4);

    QTest::keyClick(line, Qt::Key_Escape); // cancelled: the position stays
    EXPECT_FALSE(e.InPlaceEditing());
    selectRows({0, 2});
    QTest::keyClick(e.Editor(), Qt::Key_Delete);
    // Once the edit is cancelled, rows 0 and 2 (1.1 and 3.1) are deleted, and 2.1 and 4.1 remain.
    EXPECT_EQ(rows(), (QStringList{"2.1 Display Lyrics 2", "4.1 Display Lyrics 4"}));

    // The button does the same; with nothing selected it does nothing.
    selectRows({1});
    e.action(Button::Delete)->trigger();
    EXPECT_EQ(rows(), QStringList{"2.1 Display Lyrics 2"});
    selectRows({});
    e.action(Button::Delete)->trigger();
    EXPECT_EQ(rows().size(), 1);

    // Undo and redo from the keyboard.
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    // Undo brings back only the last deletion, the one done by the button, which gives 2 rows.
    // Redo removes it again.
    EXPECT_EQ(rows().size(), 2);
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(EditorFormTest, CaptionNamesTheFileAndShowsUnsavedChanges)
{
    TEditorForm& e = create();
    EXPECT_EQ(e.windowTitle(), "Song Editor");
    e.AddInstruction(0, 1, "Change Tempo", "100");
    EXPECT_EQ(e.windowTitle(), "Song Editor *");
    questions.saveAnswers << file("first.xms");
    e.action(Button::Save)->trigger();
    EXPECT_EQ(e.windowTitle(), "Song Editor - first.xms");
    // A successful Save binds the editor to the chosen file, and later Saves write there without
    // showing the dialog.
    EXPECT_EQ(e.EditorFileName(), file("first.xms"));
    // Bound: Save writes without asking.
    e.AddInstruction(1, 1, "Change Tempo", "110");
    e.action(Button::Save)->trigger();
    EXPECT_EQ(questions.saveProposals.size(), 1);
    EXPECT_EQ(e.windowTitle(), "Song Editor - first.xms");
}

TEST_F(EditorFormTest, TheSaveDialogProposesTheTitle)
{
    TEditorForm& e = create();
    e.document().setTitle("Blue Waltz");
    e.action(Button::Save)->trigger(); // cancelled
    ASSERT_EQ(questions.saveProposals.size(), 1);
    // The save dialog is offered the runtime folder plus the title plus .xms. No answer is queued,
    // so the dialog counts as cancelled, and the song stays unbound and modified.
    EXPECT_EQ(questions.saveProposals[0], QDir(runtime.path()).filePath("Blue Waltz.xms"));
    EXPECT_EQ(e.EditorFileName(), "");
    EXPECT_TRUE(e.document().modified());

    // With demo songs beside the executable, new songs are proposed among them.
    ASSERT_TRUE(QDir(runtime.path()).mkpath("songs"));
    create().document().setTitle("Untitled one");
    editor->action(Button::Save)->trigger();
    EXPECT_EQ(questions.saveProposals.last(),
              QDir(runtime.path()).filePath("songs/Untitled one.xms"));
}

// New, Open and the application's exit ask before unsaved changes are lost.
TEST_F(EditorFormTest, UnsavedChangesAreSavedDiscardedOrKept)
{
    enum class Op
    {
        New,
        Open,
        Exit
    };
    struct Case
    {
        const char* name;
        Op op;
        SaveChangesAnswer answer;
        bool goesOn;     // the operation (or the exit) went ahead
        bool boundSaved; // the bound file holds the unsaved row afterwards
    };
    const Case cases[] = {
        {"New, Save", Op::New, SaveChangesAnswer::Save, true, true},
        {"New, Discard", Op::New, SaveChangesAnswer::Discard, true, false},
        {"New, Cancel", Op::New, SaveChangesAnswer::Cancel, false, false},
        {"Open, Save", Op::Open, SaveChangesAnswer::Save, true, true},
        {"Open, Discard", Op::Open, SaveChangesAnswer::Discard, true, false},
        {"Open, Cancel", Op::Open, SaveChangesAnswer::Cancel, false, false},
        {"exit, Save", Op::Exit, SaveChangesAnswer::Save, true, true},
        {"exit, Discard", Op::Exit, SaveChangesAnswer::Discard, true, false},
        {"exit, Cancel", Op::Exit, SaveChangesAnswer::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions = ScriptedQuestions();
        TEditorForm& e = create();
        const QString bound = file("bound.xms");
        const QString other = file("other.xms");
        // Saving to bound, then to other, and reloading bound leaves the editor bound to bound.xms
        // with no changes. The row added after that is the only unsaved change.
        e.AddInstruction(0, 1, "Display Lyrics", "saved");
        ASSERT_TRUE(e.SaveSong(bound));
        e.document().setTitle("Other");
        ASSERT_TRUE(e.SaveSong(other));
        ASSERT_TRUE(e.LoadSong(bound));
        const QByteArray savedBytes = readAll(bound);
        e.AddInstruction(1, 1, "Display Lyrics", "unsaved");

        questions.saveChangesAnswers.push_back(c.answer);
        questions.openAnswers << other;
        bool wentOn = false;
        switch (c.op) {
        case Op::New:
            e.action(Button::New)->trigger();
            wentOn = rows().isEmpty();
            break;
        case Op::Open:
            e.action(Button::Open)->trigger();
            wentOn = e.EditorFileName() == other;
            // The file is chosen only once the changes are settled.
            EXPECT_EQ(questions.openFolders.size(), c.goesOn ? 1 : 0);
            break;
        case Op::Exit:
            wentOn = e.settleUnsavedChanges();
            break;
        }
        // The question names only the file name, not the folder.
        EXPECT_EQ(questions.saveChangesNames, QStringList{"bound.xms"});
        EXPECT_EQ(wentOn, c.goesOn);
        // The bound file's bytes change only when the answer was Save.
        EXPECT_EQ(readAll(bound) != savedBytes, c.boundSaved);
        if (!c.goesOn) {
            EXPECT_EQ(rows().size(), 2);
            // On Cancel, both rows stay, and the caption keeps the file name and the asterisk.
            EXPECT_EQ(e.windowTitle(), "Song Editor - bound.xms *");
        }
    }
}

TEST_F(EditorFormTest, NothingIsAskedWithoutChangesOrWhenTheWindowIsOnlyHidden)
{
    TEditorForm& e = create();
    e.show();
    // With no changes, settling returns true without asking.
    EXPECT_TRUE(e.settleUnsavedChanges());
    e.AddInstruction(0, 1, "Display Lyrics", "x");
    e.close(); // hiding keeps the song
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(rows().size(), 1);
    EXPECT_TRUE(questions.saveChangesNames.isEmpty());

    // An unbound song whose save dialog is cancelled stops the exit.
    questions.saveChangesAnswers.push_back(SaveChangesAnswer::Save);
    EXPECT_FALSE(e.settleUnsavedChanges());
    // An unbound song is named Untitled in the question. After Save, the save dialog has no queued
    // answer and counts as cancelled, so settling returns false.
    EXPECT_EQ(questions.saveChangesNames, QStringList{"Untitled"});
    EXPECT_EQ(questions.saveProposals.size(), 1);
}

namespace {

// The playlist as "To PlayList" needs it: select the row with exactly this path,
// or append one under the path's display name.
struct FakePlaylist
{
    struct Row
    {
        QString name;
        QString path;
        bool selected = false;
    };
    QList<Row> rows;
    void addOrSelect(const QString& path)
    {
        for (Row& r : rows) {
            if (r.path == path) {
                r.selected = true;
                return;
            }
        }
        // The display name is the file name up to its first dot, so new song.xms becomes new song.
        const QString name = QFileInfo(path).fileName().section(u'.', 0, 0);
        rows.append({name, path, true});
    }
};

} // namespace

TEST_F(EditorFormTest, ToPlayListSavesSelectsOrAppendsAndHides)
{
    struct Case
    {
        const char* name;
        bool bound;
        QString saveAnswer; // for an unbound song; empty cancels
        bool sent;
    };
    const Case cases[] = {
        {"bound song already listed", true, {}, true},
        {"unbound song saved under a new name", false, "new song.xms", true},
        {"unbound song, save cancelled", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions = ScriptedQuestions();
        TEditorForm& e = create();
        FakePlaylist playlist;
        const QString listed = file("listed.xms");
        playlist.rows = {{"first", file("first.xms")}, {"listed", listed}};
        QObject::connect(&e, &TEditorForm::sendToPlayList,
                         [&playlist](const QString& path) { playlist.addOrSelect(path); });
        e.show();
        e.AddInstruction(0, 1, "Change Tempo", "120");
        if (c.bound) {
            ASSERT_TRUE(e.SaveSong(listed));
        }
        e.AddInstruction(2, 1, "Display Lyrics", "sent");
        // An empty answer queues nothing, so the save dialog counts as cancelled.
        if (!c.saveAnswer.isEmpty()) questions.saveAnswers << file(c.saveAnswer);

        e.action(Button::ToPlayList)->trigger();
        // Sending saves the song, clears its modified flag and hides the editor. A cancelled save
        // leaves the editor shown and the song modified.
        EXPECT_EQ(e.isVisible(), !c.sent);
        EXPECT_EQ(e.document().modified(), !c.sent);
        if (!c.sent) {
            EXPECT_EQ(playlist.rows.size(), 2);
            EXPECT_FALSE(playlist.rows[0].selected || playlist.rows[1].selected);
            continue;
        }
        // A bound song is saved to its own file and selects the row that is already listed; an
        // unbound one is saved under the new name and appended as a third row.
        const QString path = c.bound ? listed : file(c.saveAnswer);
        EXPECT_TRUE(QFileInfo::exists(path));
        ASSERT_EQ(playlist.rows.size(), c.bound ? 2 : 3);
        EXPECT_EQ(playlist.rows.last().path, path);
        EXPECT_TRUE(playlist.rows.last().selected);
        if (!c.bound) {
            EXPECT_EQ(playlist.rows.last().name, "new song");
        }
    }
}

TEST_F(EditorFormTest, OpenInEditorShowsTheWindowAndLoadsThePlaylistsSong)
{
    TEditorForm& e = create();
    e.AddInstruction(3, 1, "Display Lyrics", "from the playlist");
    ASSERT_TRUE(e.SaveSong(file("row.xms")));
    e.action(Button::New)->trigger();
    // The editor was never shown, so it starts out hidden; openInEditor must show it.
    ASSERT_FALSE(e.isVisible());
    EXPECT_TRUE(e.openInEditor(file("row.xms")));
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(rows(), QStringList{"3.1 Display Lyrics from the playlist"});

    // A missing file returns false with one error and leaves the loaded song and its caption as
    // they were.
    EXPECT_FALSE(e.openInEditor(file("missing.xms")));
    EXPECT_EQ(questions.errors.size(), 1);
    EXPECT_EQ(e.windowTitle(), "Song Editor - row.xms");
}

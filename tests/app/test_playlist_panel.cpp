// The playlist in the real main window: the panel, its keys, menu, drops and
// dialogs, the list kept between runs, and the song editor's links, on the real
// clock and song player.

#include "Artwork.h"
#include "BeatClock.h"
#include "ClickArea.h"
#include "EditorDoubles.h"
#include "EditorUnit.h"
#include "InputUnit.h"
#include "LiveSettings.h"
#include "MainUnit.h"
#include "MidiSystem.h"
#include "PlaylistConnection.h"
#include "PlaylistFile.h"
#include "PlaylistModel.h"
#include "PlaylistPanel.h"
#include "PlaylistQuestions.h"
#include "QStringPrinter.h"
#include "RecordingMidiOutput.h"
#include "SongFile.h"
#include "SongPlayer.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

using velmora::PlaylistPanel;

// Demo songs and row icons are read from this runtime folder; every file a test writes goes to a
// temporary folder instead.
const QString RuntimeDir = QStringLiteral(VELMORA_RUNTIME_DIR);

// The view's pointer and length both go into the string, so the view need not end in a zero byte;
// "songs/x.xms" gives RuntimeDir + "/songs/x.xms".
QString runtimeFile(std::string_view rel)
{
    return RuntimeDir + u'/' + QString::fromLatin1(rel.data(), qsizetype(rel.size()));
}

// "Tarantella" gives RuntimeDir + "/songs/Tarantella.xms"; the first test checks that the row
// shows only "Tarantella".
QString demoSong(const char* name)
{
    return RuntimeDir + QStringLiteral("/songs/") + QLatin1String(name) + QStringLiteral(".xms");
}

// Answers the panel's file questions from queues; an empty queue cancels.
struct ScriptedPlaylistQuestions : velmora::PlaylistQuestions
{
    // Answers for the add-song question, used one per question in the order pushed; addRows pushes
    // one before each click on the add area.
    std::deque<QString> songs;
    // Answers for loading and, on the next line, for saving; a test that pushes nothing here gets
    // a cancelled dialog.
    std::deque<QString> loads;
    std::deque<QString> saves;

    std::optional<QString> songToAdd(QWidget*) override { return take(songs); }
    std::optional<QString> playlistToLoad(QWidget*) override { return take(loads); }
    std::optional<QString> playlistToSave(QWidget*) override { return take(saves); }

private:
    // Each answer is used once: it is copied from the front and then dropped. An empty queue gives
    // nullopt, which the panel treats as a cancelled dialog; the load test relies on this for
    // "cancelled: nothing changes".
    static std::optional<QString> take(std::deque<QString>& queue)
    {
        if (queue.empty()) return std::nullopt;
        QString answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

// Presses OK on every error box the main window opens, and keeps their texts.
class ErrorBoxes
{
public:
    ErrorBoxes()
    {
        // Every 5 ms the timer looks at the active modal widget and leaves anything that is not a
        // message box alone, so file dialogs and the editor are never touched. The text is stored
        // before OK is clicked, because clicking closes the box.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // The timer starts in the constructor, so boxes are answered from the moment the fixture
        // exists; the 5 ms period limits how long a box waits for its OK.
        m_timer.start(5);
    }
    // Lets boxes due after the event at hand open (and be answered).
    void settle() const
    {
        // Three rounds of event processing, with no timed wait: a box queued behind the current
        // event gets the chance to open and be recorded, so a test can then assert that no box, or
        // exactly one, came.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    bool waitFor(qsizetype count) const
    {
        // Succeeds once at least count texts are stored and fails after 5 seconds. A count of zero
        // succeeds at once, which the rename table uses for a rename that expects no box.
        return QTest::qWaitFor([&] { return texts.size() >= count; }, 5000);
    }

    // Texts of every answered box, in order; a test clears it to count only the boxes that come
    // later.
    QStringList texts;

private:
    QTimer m_timer;
};

// The main window, the song editor and the playlist as the application connects
// them, on a recording MIDI output. The list kept between runs lies in a folder
// of its own and starts empty.
class PlaylistWindowTest : public ::testing::Test
{
protected:
    PlaylistWindowTest()
    {
        // The working directory is an empty temporary folder, so the window must find its files
        // through the runtime folder it is given.
        QDir::setCurrent(elsewhere.path());
        // The list kept between runs. An empty list is written first so that every test starts
        // with no rows; writePlaylistFile returns nullopt on success.
        playlistPath = dir.filePath(QStringLiteral("playlist.xmp"));
        EXPECT_EQ(velmora::writePlaylistFile(playlistPath, {}), std::nullopt);
        std::vector<std::unique_ptr<velmora::MidiOutput>> outputs;
        // A recording output takes the place of a real MIDI port, so songs played from the list
        // reach no device.
        outputs.push_back(std::make_unique<velmora::RecordingMidiOutput>());
        system = std::make_unique<velmora::MidiSystem>(std::move(outputs));
        form = std::make_unique<TMainForm>(*system, live, RuntimeDir);
        form->LoadSkin(QStringLiteral("metronome"));
        // The input form is built before the editor, which takes it by reference, and the main
        // window is handed to it through addWindowBehind.
        input = std::make_unique<TInputForm>(editorQuestions, RuntimeDir);
        input->addWindowBehind(form.get());
        editor = std::make_unique<TEditorForm>(*input, editorQuestions, RuntimeDir);
        // The connection takes the window, the editor, the scripted questions and the playlist
        // path, so it is made only after all of them exist.
        connect();
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    ~PlaylistWindowTest() override
    {
        // The clock stops before the connection is destroyed, so no song is still playing while
        // the object tying the window and editor to the list goes.
        form->clock().StopLabelClick();
        connection.reset();
    }

    void connect()
    {
        // The old connection is destroyed before the new one exists, so two never share the window
        // and the list file. A call after form->close() stands for the next run, which reads the
        // kept list again.
        connection.reset();
        connection = std::make_unique<velmora::PlaylistConnection>(*form, *editor, questions,
                                                                   RuntimeDir, playlistPath);
    }

    PlaylistPanel& panel() { return form->playlist(); }
    QListWidget* list() { return panel().PlayList(); }
    // The model belongs to the current connection, so it is a different object after each
    // connect().
    velmora::PlaylistModel& model() { return connection->model(); }

    // Row captions in the order the list widget shows them, top to bottom.
    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }
    // The rows selected in the widget, as the user sees them; model().selectedRows() is the
    // model's own record and is checked separately.
    QList<int> selected()
    {
        QList<int> out;
        for (int i = 0; i < list()->count(); ++i) {
            if (list()->item(i)->isSelected()) out << i;
        }
        return out;
    }
    // The value each row holds under ImageIndexRole. In these tests 1 marks the row whose song
    // plays and 0 marks the others.
    QList<int> images()
    {
        QList<int> out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->data(PlaylistPanel::ImageIndexRole).toInt();
        return out;
    }
    // The centre of the row's visual rectangle in viewport coordinates; clicks are aimed there, so
    // the row has to be laid out to be hit.
    QPoint rowCentre(int row) { return list()->visualItemRect(list()->item(row)).center(); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, rowCentre(row));
    }
    // As the system delivers a double click: press, release, double click, release.
    void doubleClickRow(int row)
    {
        QWidget* viewport = list()->viewport();
        // The first click selects the row, as the first press of a real double click does, before
        // the double-click event arrives.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(row));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowCentre(row));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(row));
    }
    void clickArea(const char* name)
    {
        // Panel buttons are ClickArea children found by object name. An ASSERT inside a void
        // helper returns only from the helper, so the test goes on after the failure is recorded.
        auto* area = panel().findChild<velmora::ClickArea*>(QLatin1String(name));
        ASSERT_NE(area, nullptr) << name;
        QTest::mouseClick(area, Qt::LeftButton);
    }
    // As the system delivers keys: to the window, which hands them to the focus.
    void key(Qt::Key k) { QTest::keyClick(form->windowHandle(), k); }
    void focusList()
    {
        // The check fails the test if the window did not hand focus to the list; this can happen
        // after a message box on the offscreen platform.
        list()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), list());
    }

    // Song files that play until stopped, named as given.
    QStringList songs(const QStringList& names)
    {
        // Each name becomes name.xms in the test folder, written with no lines, and the paths come
        // back in the same order as the names.
        QStringList paths;
        for (const QString& name : names) {
            const QString path = dir.filePath(name + QStringLiteral(".xms"));
            EXPECT_EQ(velmora::writeSongFile(path, {}, {}), std::nullopt);
            paths << path;
        }
        return paths;
    }
    void addRows(const QStringList& paths)
    {
        // One queued answer per click, because each click on the add area asks once; the rows come
        // out in the order of the paths.
        for (const QString& path : paths) {
            questions.songs.push_back(path);
            clickArea("AddLabel");
        }
    }

    QTemporaryDir elsewhere;
    QTemporaryDir dir;
    QString playlistPath;
    velmora::LiveSettings live;
    ScriptedQuestions editorQuestions;
    ScriptedPlaylistQuestions questions;
    // Answers message boxes for the whole test. It is declared before the window, so it already
    // exists when the window can first open a box.
    ErrorBoxes boxes;
    std::unique_ptr<velmora::MidiSystem> system;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TInputForm> input;
    std::unique_ptr<TEditorForm> editor;
    std::unique_ptr<velmora::PlaylistConnection> connection;
};

// Both images are brought to one pixel format, so they compare by their pixels and not by the
// format each was loaded in.
QImage asArgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(PlaylistWindowTest, ASongPlaysFromTheListAndNextAndStopFollowIt)
{
    // Once a connection exists, every playlist command is enabled, has no "not available" hint and
    // shows the hand cursor.
    for (const char* name : {"PlayLabel1", "PauseLabel", "StopLabel", "NextLabel", "AddLabel",
                             "RemoveLabel", "LoadLabel", "SaveLabel"}) {
        auto* area = panel().findChild<velmora::ClickArea*>(QLatin1String(name));
        ASSERT_NE(area, nullptr) << name;
        EXPECT_TRUE(area->isEnabled()) << name;
        EXPECT_FALSE(area->toolTip().contains("not available")) << name;
        EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor) << name;
    }
    EXPECT_EQ(list()->toolTip(),
              "PlayList - use \"Plus\" and \"Minus\" buttons to add and remove songs");

    const QString waltz = demoSong("Evening Waltz");
    const QString tarantella = demoSong("Tarantella");
    addRows({waltz, tarantella});
    ASSERT_EQ(names(), (QStringList{"Evening Waltz", "Tarantella"}));
    EXPECT_EQ(list()->item(1)->toolTip(), tarantella);
    EXPECT_EQ(images(), (QList<int>{0, 0}));

    // A double click on row 1 starts Tarantella in song mode, and only that row's image index
    // turns to 1.
    doubleClickRow(1);
    EXPECT_TRUE(form->clock().Playing());
    EXPECT_EQ(form->clock().playMode(), velmora::PlayMode::Song);
    EXPECT_EQ(form->songs().CurrentSongFile(), tarantella);
    EXPECT_EQ(images(), (QList<int>{0, 1}));
    const auto iconImage = [this](int row) {
        return asArgb(list()->item(row)->icon().pixmap(velmora::artwork::RowIconSize).toImage());
    };
    // A row's icon is the icon file at its image index, compared pixel by pixel: index 1 for the
    // playing row, index 0 for the other.
    EXPECT_TRUE(iconImage(1) == asArgb(QImage(runtimeFile(velmora::artwork::RowIconFiles[1]))));
    EXPECT_TRUE(iconImage(0) == asArgb(QImage(runtimeFile(velmora::artwork::RowIconFiles[0]))));

    // Here Next goes from row 1, the last of two, back to row 0, and the image marker moves with
    // it.
    clickArea("NextLabel");
    EXPECT_TRUE(form->clock().Playing());
    EXPECT_EQ(form->songs().CurrentSongFile(), waltz);
    EXPECT_EQ(images(), (QList<int>{1, 0}));

    // Stop ends play and clears every marker; settling afterwards shows that no box opened along
    // the way.
    clickArea("StopLabel");
    EXPECT_FALSE(form->clock().Playing());
    EXPECT_EQ(images(), (QList<int>{0, 0}));
    boxes.settle();
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(PlaylistWindowTest, EnterPlaysTheSelectedRowAndNeverInsertsALyric)
{
    int lyricPrompts = 0;
    // The prompt is swapped for a counter, so an Enter that reaches the lyric is counted and no
    // dialog opens.
    form->setLyricPrompt([&](const velmora::LyricPrompt&) { ++lyricPrompts; });
    const QStringList paths = songs({"first", "second"});
    addRows(paths);
    clickRow(0);
    // Row 0 is played first, so a song is running in which Enter could insert a lyric.
    clickArea("PlayLabel1");
    ASSERT_EQ(form->clock().playMode(), velmora::PlayMode::Song);

    // With the list in focus, Enter is the list's: the selected row plays.
    clickRow(1);
    focusList();
    // With the list focused, Enter plays the selected row 1: no prompt, no pause, and the marker
    // moves to that row.
    key(Qt::Key_Return);
    EXPECT_EQ(lyricPrompts, 0);
    EXPECT_FALSE(form->clock().Paused());
    EXPECT_TRUE(form->clock().Playing());
    EXPECT_EQ(form->songs().CurrentSongFile(), paths[1]);
    EXPECT_EQ(images(), (QList<int>{0, 1}));

    // Elsewhere in the window Enter still inserts a lyric into the song.
    form->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(lyricPrompts, 1);
    EXPECT_EQ(form->songs().CurrentSongFile(), paths[1]);
}

// Starting a song from the list must not cost the musician the Enter of the
// live lyric: the next Enter writes a lyric instead of starting the song again.
TEST_F(PlaylistWindowTest, ASongStartedFromTheListLeavesEnterToTheLyric)
{
    int lyricPrompts = 0;
    form->setLyricPrompt([&](const velmora::LyricPrompt&) { ++lyricPrompts; });
    const QStringList paths = songs({"first", "second"});

    enum class Start
    {
        DoubleClick,
        Enter
    };
    for (const Start start : {Start::DoubleClick, Start::Enter}) {
        SCOPED_TRACE(start == Start::DoubleClick ? "double click" : "Enter");
        // Each round starts from a stopped clock and a refilled list: both rows are selected and
        // removed through the model, then the two songs are added again.
        form->clock().StopLabelClick();
        model().setSelection({0, 1});
        model().RemoveLabelClick();
        addRows(paths);
        lyricPrompts = 0;
        if (start == Start::DoubleClick) {
            doubleClickRow(1);
        } else {
            clickRow(1);
            focusList();
            key(Qt::Key_Return);
        }
        ASSERT_EQ(form->songs().CurrentSongFile(), paths[1]);
        ASSERT_TRUE(form->clock().Playing());
        // The bar count is kept to show that the next Enter pauses the song where it is and does
        // not restart it.
        const int bar = form->clock().BarCount();
        // Starting the song takes focus away from the list, which is why the next Enter reaches
        // the window's lyric key.
        EXPECT_NE(QApplication::focusWidget(), list());

        key(Qt::Key_Return);
        EXPECT_EQ(lyricPrompts, 1) << "the song's lyric, not the row again";
        EXPECT_TRUE(form->clock().Paused());
        EXPECT_EQ(form->clock().BarCount(), bar);
        // A second pause click resumes play before the row click below.
        form->clock().PauseLabelClick();

        // A click on a row gives the list its keys back.
        clickRow(0);
        EXPECT_EQ(QApplication::focusWidget(), list());
        // The click gave the list focus, so Delete removes the selected row 0 and leaves only
        // "second".
        key(Qt::Key_Delete);
        EXPECT_EQ(names(), QStringList{"second"});
    }
}

TEST_F(PlaylistWindowTest, SpaceArrowsAndLettersStayTheClocksKeysInTheList)
{
    addRows(songs({"a", "b", "c"}));
    clickRow(1);
    focusList();
    form->clock().SetTempo(100);

    // Each key with what it does to the clock; none of them moves the selection.
    struct Key
    {
        Qt::Key key;
        bool playing;
        int tempo;
    };
    // The clock's expected state after each key in turn: the arrows step the tempo by one, and A
    // does not jump to the row "a".
    const Key keys[] = {
        {Qt::Key_Space, true, 100}, // free play starts
        {Qt::Key_Up, true, 101},     {Qt::Key_Up, true, 102},
        {Qt::Key_Down, true, 101},   {Qt::Key_A, true, 101}, // no jump to the row "a"
        {Qt::Key_Space, false, 101},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        key(k.key);
        EXPECT_EQ(form->clock().Playing(), k.playing);
        EXPECT_EQ(form->clock().playMode(), velmora::PlayMode::Free);
        EXPECT_EQ(form->clock().Tempo(), k.tempo);
        // None of these keys moves the selection or takes focus from the list.
        EXPECT_EQ(selected(), QList<int>{1});
        EXPECT_EQ(QApplication::focusWidget(), list());
    }

    // The list's own way through the rows.
    key(Qt::Key_End);
    // End and Home are left to the list: the widget and the model follow the selection, and the
    // tempo stays at 101.
    EXPECT_EQ(selected(), QList<int>{2});
    EXPECT_EQ(model().selectedRows(), QList<int>{2});
    key(Qt::Key_Home);
    EXPECT_EQ(model().selectedRows(), QList<int>{0});
    EXPECT_EQ(form->clock().Tempo(), 101);
}

TEST_F(PlaylistWindowTest, DeleteRemovesAndF2RenamesWithTheKeysOfTheNameField)
{
    int lyricPrompts = 0;
    form->setLyricPrompt([&](const velmora::LyricPrompt&) { ++lyricPrompts; });
    const QStringList paths = songs({"one", "two", "three"});
    addRows(paths);
    // A song plays, so that Enter would insert a lyric if it reached the key table.
    clickRow(0);
    // Play starts on row 0, while the renames below act on row 1.
    clickArea("PlayLabel1");
    clickRow(1);
    focusList();
    // The tempo is kept to show that letters typed into the name field never reach the tempo keys.
    const int tempo = form->clock().Tempo();

    struct Rename
    {
        QString typed;
        QString shown;
        qsizetype boxes;
    };
    // The boxes column is a running total. The empty name brings the only box and keeps "Take
    // Two"; three spaces are taken as a name, so the count stays at 1.
    const Rename renames[] = {
        {"Take Two", "Take Two", 0}, // Space and T go into the name
        {"", "Take Two", 1},         // refused with the message, the name stays
        {"   ", "   ", 1},
    };
    for (const Rename& r : renames) {
        SCOPED_TRACE(r.typed.toStdString());
        key(Qt::Key_F2);
        // F2 opens a line edit over row 1 and gives it focus; if anything else has focus, the test
        // stops here.
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(field, nullptr);
        // Selecting everything and pressing Backspace empties the field before the new name is
        // typed.
        field->selectAll();
        key(Qt::Key_Backspace);
        for (const QChar ch : r.typed) // through the window, where the key table listens
            QTest::keyClick(form->windowHandle(), ch.toLatin1());
        key(Qt::Key_Return);
        // Waits until the running total of boxes is reached, then settles, so a box that came too
        // late or one too many is also counted.
        ASSERT_TRUE(boxes.waitFor(r.boxes));
        boxes.settle();
        EXPECT_EQ(boxes.texts.size(), r.boxes);
        EXPECT_EQ(list()->item(1)->text(), r.shown);
        EXPECT_EQ(model().row(1).displayName, r.shown);
        EXPECT_EQ(form->songs().CurrentSongFile(), paths[0]); // Enter ended the rename only
        EXPECT_EQ(lyricPrompts, 0);
        EXPECT_TRUE(form->clock().Playing());
        EXPECT_EQ(form->clock().Tempo(), tempo);
        // The offscreen platform does not give the window back after a box.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        focusList();
    }
    // Over all three renames exactly this one message came.
    EXPECT_EQ(boxes.texts, QStringList{"Display name must have at least one character!"});

    // Control-click adds row 2 to the selected row 1, so Delete removes "Take Two" and "three";
    // row 0, whose song plays, stays.
    clickRow(2, Qt::ControlModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(names(), QStringList{"one"});
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_TRUE(form->clock().Playing()); // the song of a removed row plays on
}

TEST_F(PlaylistWindowTest, TheMenuOpensOnlyOnASelectionAndOffersWhatApplies)
{
    addRows(songs({"a", "b", "c"}));
    QMenu* menu = panel().PlayListPopup();
    // The right-click selects the row under the pointer, then the context-menu event is sent by
    // hand. For -1 the point lies near the viewport's bottom-left corner, below the three rows,
    // where nothing is selected.
    const auto openMenu = [&](int row) {
        const QPoint at = row < 0 ? QPoint(5, list()->viewport()->height() - 5) : rowCentre(row);
        QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list()->viewport(), &event);
    };

    struct Case
    {
        int row; // right-clicked; -1 below the rows, where nothing is selected
        bool opens;
        bool moveUp;
        bool moveDown;
    };
    // The menu opens only on a row; Move Up is off on the first row and Move Down on the last.
    const Case cases[] = {{-1, false, false, false},
                          {0, true, false, true},
                          {1, true, true, true},
                          {2, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        openMenu(c.row);
        EXPECT_EQ(menu->isVisible(), c.opens);
        if (c.opens) {
            EXPECT_EQ(selected(), QList<int>{c.row});
            EXPECT_EQ(panel().MoveUp1()->isEnabled(), c.moveUp);
            EXPECT_EQ(panel().MoveDown1()->isEnabled(), c.moveDown);
        }
        menu->hide();
    }

    QStringList captions;
    // Separators are written as "-", so the menu's order compares as one list; every real item
    // must carry an icon.
    for (QAction* a : menu->actions()) {
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
    }
    EXPECT_EQ(captions,
              (QStringList{"Move Up", "Move Down", "-", "Open in Editor", "Remove Song(s)"}));

    openMenu(0);
    // Moving "a" down swaps it with "b", and the selection follows it to row 1.
    panel().MoveDown1()->trigger();
    EXPECT_EQ(names(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(selected(), QList<int>{1});
    menu->hide();
    // Row 1 stays selected and Control-click adds row 2, so the right-click on row 2 keeps both
    // and Remove Song(s) takes "a" and "c".
    clickRow(2, Qt::ControlModifier);
    openMenu(2);
    panel().RemoveSong1()->trigger();
    EXPECT_EQ(names(), QStringList{"b"});
}

TEST_F(PlaylistWindowTest, DroppedSongFilesAreAppendedAndTheRestNamed)
{
    addRows(songs({"listed"}));
    const QStringList dropped = songs({"dropped one", "dropped two"});
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    // Song content under a .txt name, so the file is refused by its name and not by its content.
    ASSERT_TRUE(QFile::copy(dropped[0], text));

    QMimeData data;
    // The text file sits between the two songs, to show that it does not stop the songs after it.
    data.setUrls({QUrl::fromLocalFile(dropped[0]), QUrl::fromLocalFile(text),
                  QUrl::fromLocalFile(dropped[1])});
    const QPoint at = rowCentre(0);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list()->viewport(), &drop);

    // The songs are appended after the existing row in drop order; the one box names the file that
    // was skipped.
    EXPECT_EQ(names(), (QStringList{"listed", "dropped one", "dropped two"}));
    ASSERT_TRUE(boxes.waitFor(1));
    EXPECT_TRUE(boxes.texts[0].contains(text));

    // Text without files is not taken.
    QMimeData words;
    // Plain text naming a song file is not a file drop, so the drag is refused at once.
    words.setText(QStringLiteral("dropped one.xms"));
    QDragEnterEvent refused(at, Qt::CopyAction, &words, Qt::LeftButton, {});
    QApplication::sendEvent(list()->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(PlaylistWindowTest, LoadAndSaveGoThroughTheirDialogsAndABadFileKeepsTheRows)
{
    addRows(songs({"kept", "also kept"}));
    const QString saved = dir.filePath(QStringLiteral("saved.xmp"));
    // The save dialog's answer; the two current rows are written to that file.
    questions.saves.push_back(saved);
    clickArea("SaveLabel");
    ASSERT_TRUE(QFileInfo::exists(saved));

    const QString broken = dir.filePath(QStringLiteral("broken.xmp"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Content that cannot be read as a playlist, for the failing load.
        f.write("not a playlist");
    }
    questions.loads.push_back(broken);
    // A row is selected first, to show that a failed load keeps both the rows and the selection.
    clickRow(1);
    clickArea("LoadLabel");
    ASSERT_TRUE(boxes.waitFor(1));
    EXPECT_EQ(names(), (QStringList{"kept", "also kept"}));
    EXPECT_EQ(selected(), QList<int>{1});

    // Remove drops the selected "also kept". Load and save then find empty queues, so both count
    // as cancelled and the saved file still holds two rows.
    clickArea("RemoveLabel");
    clickArea("LoadLabel"); // cancelled: nothing changes
    clickArea("SaveLabel");
    EXPECT_EQ(names(), QStringList{"kept"});
    // Loading the saved file replaces the rows and leaves nothing selected.
    questions.loads.push_back(saved);
    clickArea("LoadLabel");
    EXPECT_EQ(names(), (QStringList{"kept", "also kept"}));
    EXPECT_TRUE(selected().isEmpty());
    boxes.settle();
    // Of all these steps only the broken load opened a box.
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(PlaylistWindowTest, TheListIsKeptBetweenRunsAndABrokenOneIsBackedUp)
{
    addRows(songs({"kept"}));
    // Closing the window saves the list to playlistPath; connect() then reads it as the next run
    // would.
    form->close();
    connect(); // the next run
    EXPECT_EQ(names(), QStringList{"kept"});

    {
        QFile f(playlistPath);
        // The kept file is cut down to broken XML before the next connect.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<broken");
    }
    connect();
    // Under the splash no box opens; it comes once the window runs.
    EXPECT_TRUE(boxes.texts.isEmpty());
    ASSERT_TRUE(boxes.waitFor(1));
    boxes.settle();
    ASSERT_EQ(boxes.texts.size(), 1);
    // The message names the backup, playlistPath + ".bak", and that file exists.
    EXPECT_TRUE(boxes.texts[0].contains(playlistPath + ".bak"));
    EXPECT_TRUE(QFileInfo::exists(playlistPath + ".bak"));

    // A save that fails at exit is reported before the window goes.
    playlistPath = dir.filePath(QStringLiteral("kept.xms/playlist.xmp")); // under a file
    connect();
    boxes.texts.clear();
    // The window is shown again so that closing it runs the save at exit; here that save fails,
    // and the box must come before the window goes.
    form->show();
    form->close();
    ASSERT_TRUE(boxes.waitFor(1));
    EXPECT_TRUE(boxes.texts[0].startsWith("The playlist could not be saved"));
}

TEST_F(PlaylistWindowTest, TheEditorsToPlayListSelectsOrAppendsTheRow)
{
    const QStringList listed = songs({"listed"});
    addRows(listed);
    clickRow(0);
    editor->show();

    // A new song, saved under a name: a new row, selected beside the old selection.
    editor->AddInstruction(0, 1, "Change Tempo", "96");
    // The editor's save dialog is answered with this name; the row is named "fresh", not
    // "fresh.song".
    const QString fresh = dir.filePath(QStringLiteral("fresh.song.xms"));
    editorQuestions.saveAnswers << fresh;
    editor->action(TEditorForm::Button::ToPlayList)->trigger();
    // On success the editor hides; the new row is added and selected beside the old selection.
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(names(), (QStringList{"listed", "fresh"}));
    EXPECT_EQ(selected(), (QList<int>{0, 1}));
    EXPECT_EQ(model().row(1).fileName, fresh);

    // The same song again: its row is selected, no row is added.
    clickRow(0);
    editor->show();
    // This song already has its file, so no save answer is queued; the existing row is selected
    // and none is added.
    editor->AddInstruction(2, 1, "Display Lyrics", "again");
    editor->action(TEditorForm::Button::ToPlayList)->trigger();
    EXPECT_EQ(names(), (QStringList{"listed", "fresh"}));
    EXPECT_EQ(selected(), (QList<int>{0, 1}));

    // A new song whose save is cancelled: nothing changes, the editor stays.
    clickRow(0);
    editor->show();
    // New starts an unsaved song. No save answer is left, so the save is cancelled: the editor
    // stays open and the list and selection stay as they were.
    editor->action(TEditorForm::Button::New)->trigger();
    editor->AddInstruction(0, 1, "Change Tempo", "120");
    editor->action(TEditorForm::Button::ToPlayList)->trigger();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(names(), (QStringList{"listed", "fresh"}));
    EXPECT_EQ(selected(), QList<int>{0});
}

TEST_F(PlaylistWindowTest, OpenInEditorShowsTheEditorWithTheRowsSong)
{
    const QString path = dir.filePath(QStringLiteral("to edit.xms"));
    // One lyric line at bar 3, beat 1, so the editor's table can be checked for exactly this row.
    TLine lyric;
    lyric.Bar = 3;
    lyric.Beat = 1;
    lyric.Kind = velmora::LineKind::DisplayLyrics;
    lyric.Lyric = QStringLiteral("from the list");
    ASSERT_EQ(velmora::writeSongFile(path, {}, {lyric}), std::nullopt);
    // The third path is never written, so opening that row finds no file.
    addRows({songs({"first"})[0], path, dir.filePath(QStringLiteral("gone.xms"))});

    clickRow(1);
    // After the row click, a context-menu event opens the menu directly, without a right-click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, rowCentre(1),
                            list()->viewport()->mapToGlobal(rowCentre(1)));
    QApplication::sendEvent(list()->viewport(), &event);
    ASSERT_TRUE(panel().PlayListPopup()->isVisible());
    panel().OpeninEditor1()->trigger();
    panel().PlayListPopup()->hide();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "Song Editor - to edit.xms");
    // The editor shows the file's single line, with the lyric as its value.
    ASSERT_EQ(editor->document().table().rows().size(), 1);
    EXPECT_EQ(editor->document().table().rows()[0].Value, "from the list");

    // A missing file: the editor says so and keeps what it had.
    clickRow(2);
    // The menu item acts on the selected row 2; the missing file brings one error through the
    // editor's questions, and the title keeps the previous song.
    panel().OpeninEditor1()->trigger();
    EXPECT_EQ(editorQuestions.errors.size(), 1);
    EXPECT_EQ(editor->windowTitle(), "Song Editor - to edit.xms");
    editor->hide();
}

TEST(PlaylistDialogs, OfferTheirFiltersAndOpenWhereTheLastFileWas)
{
    QTemporaryDir songsDir;
    QTemporaryDir listsDir;
    ASSERT_TRUE(QDir(songsDir.path()).mkdir("picked"));
    ASSERT_TRUE(QDir(listsDir.path()).mkdir("picked"));
    const QString pickedSongs = songsDir.filePath("picked");
    const QString pickedLists = listsDir.filePath("picked");
    const QString song = pickedSongs + "/tune.xms";
    ASSERT_EQ(velmora::writeSongFile(song, {}, {}), std::nullopt);
    const QString list = pickedLists + "/set.xmp";
    ASSERT_EQ(velmora::writePlaylistFile(list, {}), std::nullopt);
    QWidget parent;
    // The dialogs start from the given song folder and the given list folder, and after that from
    // wherever the last chosen file was.
    velmora::PlaylistDialogs dialogs(songsDir.path(), listsDir.path());

    struct Case
    {
        const char* name;
        std::optional<QString> (velmora::PlaylistDialogs::*ask)(QWidget*);
        QStringList filters;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
        QString suffix;
        QString folders[2]; // where the dialog opens: first time, second time
        QString typed;      // first time; the second time it is cancelled
        QString chosen;
    };
    // The filters each dialog must offer, in order; the save case adds the default suffix "xmp".
    const QStringList songFilters{"Velmora Songs (*.xms)", "All Files (*.*)"};
    const QStringList listFilters{"Velmora PlayLists (*.xmp)", "All Files (*.*)"};
    // Loading and saving share their folder.
    const Case cases[] = {
        {"OpenDialog",
         &velmora::PlaylistDialogs::songToAdd,
         songFilters,
         QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile,
         {},
         {songsDir.path(), pickedSongs},
         song,
         song},
        {"PlayListLoad",
         &velmora::PlaylistDialogs::playlistToLoad,
         listFilters,
         QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile,
         {},
         {listsDir.path(), pickedLists},
         list,
         list},
        {"PlayListSave",
         &velmora::PlaylistDialogs::playlistToSave,
         listFilters,
         QFileDialog::AcceptSave,
         QFileDialog::AnyFile,
         "xmp",
         {pickedLists, pickedLists},
         pickedLists + "/new set",
         pickedLists + "/new set.xmp"},
    };
    // Round 0 accepts the typed file; round 1 cancels, and its dialog must open in the folder of
    // the file picked in round 0.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (round ? ", cancelled" : ""));
            bool seen = false;
            QStringList filters;
            QString folder;
            // The dialog blocks in its own event loop, so this zero-delay timer runs inside that
            // loop, finds the dialog and answers it. An ASSERT here returns only from the lambda;
            // seen then stays false, and the test fails below.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                seen = true;
                filters = dialog->nameFilters();
                folder = dialog->directory().absolutePath();
                EXPECT_EQ(dialog->objectName(), c.name);
                EXPECT_EQ(dialog->acceptMode(), c.accept);
                EXPECT_EQ(dialog->fileMode(), c.mode);
                EXPECT_EQ(dialog->defaultSuffix(), c.suffix);
                if (round == 0) {
                    dialog->selectFile(c.typed);
                    static_cast<QDialog*>(dialog)->accept(); // as OK does
                } else {
                    dialog->reject();
                }
            });
            // Calls songToAdd, playlistToLoad or playlistToSave through the member pointer of the
            // case.
            const auto answer = (dialogs.*c.ask)(&parent);
            ASSERT_TRUE(seen);
            EXPECT_EQ(filters, c.filters);
            // Compared as directories, so two spellings of the same path still match.
            EXPECT_EQ(QDir(folder), QDir(c.folders[round]));
            if (round == 0) {
                // For the save, the typed "new set" comes back as "new set.xmp", with the default
                // suffix added.
                EXPECT_EQ(answer, c.chosen);
            } else {
                EXPECT_EQ(answer, std::nullopt);
            }
        }
    }
}

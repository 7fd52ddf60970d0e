/*
 * These tests cover the dialogs that the song editor opens. The shared input dialog serves the
 * tempo, time signature and lyrics buttons, and also live lyrics and host names. The instrument
 * and properties dialogs are tested too, along with the real message boxes behind DialogQuestions.
 * Each fixture test gets a fresh editor from the rig's create(), drives it with QTest clicks and
 * keys, and checks captions, field texts, which windows are enabled and which rows reach the song.
 * When the editor would ask the user something, ScriptedQuestions answers, and its answers must be
 * queued before the action that asks.
 */
#include "EditorRig.h"
#include "InstrumentUnit.h"
#include "PercussionTable.h"
#include "PropertiesUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using velmora::InputMode;
using Button = TEditorForm::Button;

namespace {

class EditorDialogsTest : public EditorRig
{
protected:
    // Clicking OK with the mouse goes through the dialog's own button handling, the same way a
    // user confirms.
    void confirm(const QString& text)
    {
        input->InputEdit()->setText(text);
        QTest::mouseClick(input->OKButton(), Qt::LeftButton);
    }
};

// The ways a dialog can be closed, as the user does them.
enum class Closing
{
    OkButton,
    CancelButton,
    EscapeKey,
    CloseBox,
};

// Each way of closing is done as the user would do it. CloseBox calls close(), which sends the
// same close event as the title bar's box.
void closeBy(QDialog& dialog, QPushButton* ok, QPushButton* cancel, Closing how)
{
    switch (how) {
    case Closing::OkButton:
        QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case Closing::CancelButton:
        QTest::mouseClick(cancel, Qt::LeftButton);
        break;
    case Closing::EscapeKey:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    case Closing::CloseBox:
        dialog.close();
        break;
    }
}

// The tests loop over all four ways in this order, so OK is always the first pass.
constexpr Closing AllClosings[] = {Closing::OkButton, Closing::CancelButton, Closing::EscapeKey,
                                   Closing::CloseBox};

} // namespace

// Each case builds a new editor, so rows() holds only the single row that the case adds. Bar 6
// with the default beat 1 gives the position 6.1 in both the caption and the row.
TEST_F(EditorDialogsTest, InstructionButtonsAskAtTheTimelineAndAddWhatIsConfirmed)
{
    struct Case
    {
        Button button;
        InputMode mode;
        const char* caption;
        const char* label;
        const char* typed;
        const char* row;
    };
    const Case cases[] = {
        {Button::Tempo, InputMode::imTempo, "Change tempo at 6.1", "Tempo:", "132",
         "6.1 Change Tempo 132"},
        {Button::Time, InputMode::imTimeSignature, "Change Time signature at 6.1",
         "Time signature:", "7/8", "6.1 Time Signature 7/8"},
        {Button::Lyrics, InputMode::imEditorLyrics, "Display Lyrics at 6.1", "Text:", "",
         "6.1 Display Lyrics "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TEditorForm& e = create();
        e.show();
        e.PosEdit()->setValue(6);
        // Text left from an earlier use must be cleared when the dialog opens.
        input->InputEdit()->setText("left from before");
        e.action(c.button)->trigger();
        ASSERT_TRUE(input->isVisible());
        EXPECT_EQ(input->windowTitle(), c.caption);
        EXPECT_EQ(input->InputLabel()->text(), c.label);
        EXPECT_EQ(input->InputEdit()->text(), "");
        EXPECT_EQ(input->InputMode(), c.mode);
        // While the input dialog is open, the editor and the window registered with
        // addWindowBehind are both disabled.
        EXPECT_FALSE(e.isEnabled());
        EXPECT_FALSE(mainWindow.isEnabled());

        confirm(QString::fromLatin1(c.typed));
        EXPECT_FALSE(input->isVisible());
        EXPECT_TRUE(e.isEnabled());
        EXPECT_TRUE(mainWindow.isEnabled());
        // An empty lyric is still added; its value is empty, which leaves the trailing space in
        // the expected row.
        EXPECT_EQ(rows(), QStringList{c.row});
    }
}

TEST_F(EditorDialogsTest, RejectedInputOffersRetryForTheSamePosition)
{
    struct Case
    {
        Button button;
        const char* bad;
        const char* message;
        const char* caption;
    };
    const Case cases[] = {
        {Button::Tempo, "221", "Wrong Tempo format! It must be number between 20 and 220.",
         "Change tempo at 3.1"},
        {Button::Time, "3/33", "Wrong Time signature format! It must be <number>/<number>.",
         "Change Time signature at 3.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The questions are reset so that retry messages and answers from the previous case do not
        // count.
        questions = ScriptedQuestions();
        TEditorForm& e = create();
        e.show();
        // Moving the scroll bar sets bar 3 and resets the beat to 1, which gives 3.1 in the
        // caption.
        e.PosScroll()->setValue(3);
        e.action(c.button)->trigger();

        // The answers are used in order: true reopens the dialog, and false on the second error
        // gives up.
        questions.retryAnswers = {true, false};
        confirm(QString::fromLatin1(c.bad));
        EXPECT_EQ(questions.retryMessages, QStringList{c.message});
        // Retry: asked again, same position, empty field.
        ASSERT_TRUE(input->isVisible());
        EXPECT_EQ(input->windowTitle(), c.caption);
        EXPECT_EQ(input->InputEdit()->text(), "");

        confirm(QString::fromLatin1(c.bad)); // Cancel on the second box
        EXPECT_EQ(questions.retryMessages.size(), 2);
        EXPECT_FALSE(input->isVisible());
        EXPECT_TRUE(e.isEnabled());
        // A rejected value never becomes a row, even after a retry.
        EXPECT_TRUE(rows().isEmpty());
    }
}

TEST_F(EditorDialogsTest, TheWindowsBehindAreEnabledOnEveryWayOfClosing)
{
    TEditorForm& e = create();
    e.show();
    for (Closing how : AllClosings) {
        SCOPED_TRACE(int(how));
        e.action(Button::Lyrics)->trigger();
        ASSERT_FALSE(e.isEnabled());
        // The instruction dialogs must enable both windows again however they close, not only
        // through their buttons.
        closeBy(*input, input->OKButton(), input->CancelButton(), how);
        EXPECT_FALSE(input->isVisible());
        EXPECT_TRUE(e.isEnabled());
        EXPECT_TRUE(mainWindow.isEnabled());

        // The instrument dialog disables only the editor.
        e.action(Button::Instrument)->trigger();
        ASSERT_FALSE(e.isEnabled());
        EXPECT_TRUE(mainWindow.isEnabled());
        TInstrumentForm& f = e.instrumentForm();
        closeBy(f, f.OKButton(), f.CancelButton(), how);
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(e.isEnabled());
    }
    // Only OK added rows: one lyric and one instrument.
    EXPECT_EQ(rows(), (QStringList{"0.1 Change Instrument ", "0.1 Display Lyrics "}));
}

// The caller says what the dialog is for: a live lyric goes to the playing
// song even while the editor is open, never into the editor's song.
TEST_F(EditorDialogsTest, LiveLyricsGoToTheCallerWhateverTheEditorShows)
{
    TEditorForm& e = create();
    e.show();
    // The spies live across all cases, so the expected counts below add up from case to case.
    QSignalSpy confirmed(input.get(), &TInputForm::liveLyricConfirmed);
    QSignalSpy cancelled(input.get(), &TInputForm::liveLyricCancelled);
    struct Case
    {
        Closing how;
        int confirmedAfter;
        int cancelledAfter;
    };
    // Escape counts as a cancel, but the close box emits neither signal, so the counts stay at 1
    // and 2.
    const Case cases[] = {
        {Closing::OkButton, 1, 0},
        {Closing::CancelButton, 1, 1},
        {Closing::EscapeKey, 1, 2},
        {Closing::CloseBox, 1, 2}, // the close box leaves the song paused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.how));
        // Unlike the editor's buttons, a live lyric request fills the field with the text that is
        // showing now.
        input->ask(velmora::liveLyricsRequest("Insert Lyrics at 4.1", "shown now"));
        EXPECT_EQ(input->InputEdit()->text(), "shown now");
        EXPECT_FALSE(e.isEnabled());
        EXPECT_FALSE(mainWindow.isEnabled());
        input->InputEdit()->setText("new line");
        closeBy(*input, input->OKButton(), input->CancelButton(), c.how);
        EXPECT_EQ(confirmed.count(), c.confirmedAfter);
        EXPECT_EQ(cancelled.count(), c.cancelledAfter);
        EXPECT_TRUE(mainWindow.isEnabled());
    }
    // The one confirmation carries the text typed before OK, not the prefilled one.
    EXPECT_EQ(confirmed.at(0).at(0).toString(), "new line");
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(EditorDialogsTest, TheHostNameFieldOffersTheNameEnteredLast)
{
    create();
    QSignalSpy hosts(input.get(), &TInputForm::hostNameConfirmed);
    // The host name field keeps the last confirmed name, so pressing OK on the second request with
    // nothing typed confirms studio-pc again.
    input->ask(velmora::hostNameRequest());
    EXPECT_EQ(input->windowTitle(), "Connect to remote Sync server");
    confirm("studio-pc");
    input->ask(velmora::hostNameRequest());
    EXPECT_EQ(input->InputEdit()->text(), "studio-pc");
    QTest::mouseClick(input->OKButton(), Qt::LeftButton);
    ASSERT_EQ(hosts.count(), 2);
    EXPECT_EQ(hosts.at(1).at(0).toString(), "studio-pc");
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(EditorDialogsTest, InstrumentDialogListsThePercussionTableAndKeepsItsChoice)
{
    TEditorForm& e = create();
    e.show();
    QComboBox* box = e.instrumentForm().InstrumentsBox();
    // The combo box lists every name of the percussion table in table order, including the
    // trailing space, as in "Vibraslap ".
    ASSERT_EQ(box->count(), velmora::PercussionTable::Count);
    for (int i = 0; i < box->count(); ++i)
        EXPECT_EQ(box->itemText(i), velmora::PercussionTable::nameAt(i));
    EXPECT_EQ(box->itemText(23), "Vibraslap ");
    // No instrument is chosen at first, and OK in that state still adds a row with an empty
    // instrument name.
    EXPECT_EQ(box->currentIndex(), -1);

    // With bar 0 and beat 3, the caption and the rows read 0.3.
    e.BeatEdit()->setValue(3);
    e.action(Button::Instrument)->trigger();
    EXPECT_EQ(e.instrumentForm().windowTitle(), "Change instrument at 0.3");
    QTest::mouseClick(e.instrumentForm().OKButton(), Qt::LeftButton); // nothing chosen
    e.action(Button::Instrument)->trigger();
    box->setCurrentIndex(23);
    QTest::mouseClick(e.instrumentForm().OKButton(), Qt::LeftButton);
    e.action(Button::Instrument)->trigger();
    // The dialog keeps its last choice between openings, so the third OK adds Vibraslap again
    // without a new pick.
    EXPECT_EQ(box->currentText(), "Vibraslap ");
    QTest::mouseClick(e.instrumentForm().OKButton(), Qt::LeftButton);
    EXPECT_EQ(rows(), (QStringList{"0.3 Change Instrument ", "0.3 Change Instrument Vibraslap ",
                                   "0.3 Change Instrument Vibraslap "}));
}

TEST_F(EditorDialogsTest, PropertiesFieldsAreTheSongsPropertiesAndCancelKeepsAnEdit)
{
    TEditorForm& e = create();
    e.show();
    TPropertiesForm& p = e.propertiesForm();
    // The properties dialog stays on top and does not disable the editor, unlike the input dialog.
    EXPECT_TRUE(p.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    e.action(Button::Properties)->trigger();
    ASSERT_TRUE(p.isVisible());
    EXPECT_TRUE(e.isEnabled()); // the editor stays usable
    QTest::keyClicks(p.Title(), "New title");
    // Typed edits reach the song as they are typed, so Cancel keeps them, and the caption's
    // asterisk shows the song is modified.
    QTest::mouseClick(p.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.Title()->text(), "New title");
    EXPECT_EQ(e.document().properties().Title, "New title");
    EXPECT_EQ(e.windowTitle(), "Song Editor *");

    // What is saved comes from the fields; what is loaded goes into them.
    p.Artist()->setText("not typed"); // only typing edits the song
    QTest::keyClicks(p.Author(), "Me");
    ASSERT_TRUE(e.SaveSong(file("props.xms")));
    // New clears the fields, and loading fills them from the file, which proves the values came
    // back from the saved song.
    e.action(Button::New)->trigger();
    EXPECT_EQ(p.Title()->text(), "");
    EXPECT_EQ(p.Author()->text(), "");
    ASSERT_TRUE(e.LoadSong(file("props.xms")));
    EXPECT_EQ(p.Title()->text(), "New title");
    EXPECT_EQ(p.Artist()->text(), "");
    EXPECT_EQ(p.Author()->text(), "Me");
}

// The real boxes: their texts and buttons, and what each button answers.
TEST(DialogQuestions, BoxesShowTheirTextsAndAnswerByTheirButtons)
{
    velmora::DialogQuestions questions;
    // The box is modal and blocks inside the call, so the click is scheduled beforehand. A
    // zero-delay timer fires inside the box's own event loop, where it reads the box's text and
    // buttons into the caller's locals and presses the chosen button.
    const auto pressWhenShown = [](QMessageBox::StandardButton press, QString& text,
                                   QMessageBox::StandardButtons& buttons) {
        QTimer::singleShot(0, [press, &text, &buttons] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            buttons = box->standardButtons();
            box->button(press)->click();
        });
    };
    struct Case
    {
        QMessageBox::StandardButton press;
        velmora::SaveChangesAnswer answer;
    };
    const Case cases[] = {
        {QMessageBox::Save, velmora::SaveChangesAnswer::Save},
        {QMessageBox::Discard, velmora::SaveChangesAnswer::Discard},
        {QMessageBox::Cancel, velmora::SaveChangesAnswer::Cancel},
    };
    for (const Case& c : cases) {
        QString text;
        QMessageBox::StandardButtons buttons;
        pressWhenShown(c.press, text, buttons);
        // Each button maps to one answer. The message uses the name passed in, here name.xms.
        EXPECT_EQ(questions.askSaveChanges(nullptr, "name.xms"), c.answer);
        EXPECT_EQ(text, "Save changes to name.xms?");
        EXPECT_EQ(buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    }
    for (const bool retry : {true, false}) {
        QString text;
        QMessageBox::StandardButtons buttons;
        pressWhenShown(retry ? QMessageBox::Retry : QMessageBox::Cancel, text, buttons);
        // Retry answers true and Cancel answers false.
        EXPECT_EQ(questions.askRetry(nullptr, "Wrong!"), retry);
        EXPECT_EQ(text, "Wrong!");
        EXPECT_EQ(buttons, QMessageBox::Retry | QMessageBox::Cancel);
    }
    // The filter lists song files first and then all files.
    EXPECT_EQ(velmora::DialogQuestions::songFilter(), "Velmora Songs (*.xms);;All Files (*.*)");
}

#pragma once

#include "InputRules.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {
class EditorQuestions;
}

// The one-line input dialog: a tempo, a time signature or a lyric for the song
// editor, a lyric for the song that plays, or the host name of a sync server.
//
// The caller says what is asked (ask()); confirming hands the text on through
// the signal of that request. The dialog is shown without waiting, and while it
// shows, the windows registered with addWindowBehind() are disabled. It has no
// Qt parent, because disabling those windows would disable it with them.
class TInputForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInputForm(velmora::EditorQuestions& questions, const QString& runtimeDir,
                        QWidget* parent = nullptr);

    // A window to disable while the dialog shows (the song editor, the main window).
    void addWindowBehind(QWidget* window);
    // Sets the caption, the label and the field's text, and shows the dialog.
    void ask(const velmora::InputRequest& request);
    velmora::InputMode InputMode() const { return m_inputMode; }

    // --- handlers -----------------------------------------------------------
    void CancelButtonClick();
    void FormShow();
    void FormClose();
    void OKButtonClick();

    // --- controls -----------------------------------------------------------
    QLabel* InputLabel() const { return m_inputLabel; }
    QLineEdit* InputEdit() const { return m_inputEdit; }
    QPushButton* OKButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

Q_SIGNALS:
    // A tempo, time signature or editor lyric that passed its check: a row for
    // the song editor at its timeline position.
    void editorRowConfirmed(const QString& instruction, const QString& value);
    // Rejected input whose error box was answered with Retry: the editor asks
    // again for the same position.
    void retryRequested(velmora::InputMode mode);
    void hostNameConfirmed(const QString& host);
    void liveLyricConfirmed(const QString& text);
    // Cancel (or Escape) on a live lyric; the frame's close box ends without it.
    void liveLyricCancelled();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setWindowsBehindEnabled(bool enabled);

    velmora::EditorQuestions& m_questions;
    velmora::InputMode m_inputMode = velmora::InputMode::imTempo;
    QList<QPointer<QWidget>> m_windowsBehind;

    QLabel* m_inputLabel = nullptr;
    QLineEdit* m_inputEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

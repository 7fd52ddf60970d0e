/*
 * Implements the one-line input dialog that the editor and the main window share. A caller
 * registers the windows the dialog should block, then opens it with ask(), which sets the mode,
 * caption, label and field text. The dialog is not modal, but while shown from code it disables
 * those windows itself. OK hides it and passes the text to decideInput, then emits one signal for
 * each outcome or offers Retry through the question seam. Cancel and Escape emit a signal only for
 * live lyrics.
 */
#include "InputUnit.h"

#include "BandBar.h"
#include "EditorQuestions.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr QSize ClientSize{312, 101};
constexpr int EditWidth = 273;

} // namespace

TInputForm::TInputForm(velmora::EditorQuestions& questions, const QString& runtimeDir,
                       QWidget* parent)
    : QDialog(parent, Qt::Tool), m_questions(questions)
{
    setObjectName(QStringLiteral("InputForm"));
    // Never seen: every caller sets its own caption and label.
    setWindowTitle(QStringLiteral("Input Form"));
    setFont(velmora::editorFont());
    setFixedSize(ClientSize);
    // With WA_QuitOnClose off, closing this dialog never counts as the application's last window
    // closing.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* bar = new velmora::BandBar(runtimeDir, this);
    auto* panel = new QWidget(bar);
    panel->setObjectName(QStringLiteral("InstrumentsPanel"));
    bar->addBand(panel);

    m_inputLabel = new QLabel(QStringLiteral("Input Text:"), panel);
    m_inputLabel->setObjectName(QStringLiteral("InputLabel"));
    QFont bold = m_inputLabel->font();
    bold.setBold(true);
    m_inputLabel->setFont(bold);
    m_inputEdit = new QLineEdit(panel);
    m_inputEdit->setObjectName(QStringLiteral("InputEdit"));
    m_inputEdit->setFixedWidth(EditWidth);
    m_inputLabel->setBuddy(m_inputEdit);
    m_okButton = new QPushButton(QStringLiteral("OK"), panel);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setFont(bold);
    // OK is the default, so Enter in the field confirms; Cancel never becomes the default, even
    // when it has focus.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), panel);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(19, 9, 20, 9);
    layout->setSpacing(4);
    layout->addWidget(m_inputLabel);
    layout->addWidget(m_inputEdit);
    layout->addStretch(1);
    layout->addLayout(buttons);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(bar);

    connect(m_okButton, &QPushButton::clicked, this, &TInputForm::OKButtonClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &TInputForm::CancelButtonClick);
}

void TInputForm::addWindowBehind(QWidget* window)
{
    // Kept as a guarded pointer, so a window destroyed later is skipped rather than touched.
    m_windowsBehind.append(window);
}

void TInputForm::ask(const velmora::InputRequest& request)
{
    m_inputMode = request.mode;
    setWindowTitle(request.caption);
    m_inputLabel->setText(request.label);
    // nullopt leaves the field's previous text, which FormShow then selects.
    if (request.text) m_inputEdit->setText(*request.text);
    // If the dialog is already visible, show() sends no new show event, so the field is not
    // selected again.
    show();
    raise();
    activateWindow();
}

void TInputForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show from code disables the windows behind; a spontaneous show from the window system
    // does not repeat it.
    if (!event->spontaneous()) FormShow();
}

void TInputForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // OK, Cancel, Escape and the close box all end in a hide from code.
    if (!event->spontaneous()) FormClose();
}

void TInputForm::closeEvent(QCloseEvent* event)
{
    // The close box ends the dialog without Cancel's effect on a live lyric.
    QDialog::reject();
    // The hide caused by reject runs hideEvent, which enables the windows behind again.
    event->accept();
}

void TInputForm::reject()
{
    CancelButtonClick(); // Escape is the Cancel button
}

void TInputForm::FormShow()
{
    setWindowsBehindEnabled(false);
    // The text is selected so that typing replaces the value offered.
    m_inputEdit->setFocus();
    m_inputEdit->selectAll();
}

void TInputForm::FormClose()
{
    setWindowsBehindEnabled(true);
}

void TInputForm::setWindowsBehindEnabled(bool enabled)
{
    for (const QPointer<QWidget>& w : std::as_const(m_windowsBehind)) {
        if (w) w->setEnabled(enabled);
    }
}

void TInputForm::OKButtonClick()
{
    // Closed first: the windows behind are usable again before any error box or
    // the next question appears.
    QDialog::accept();
    const QString text = m_inputEdit->text();
    // Copied before any signal is emitted, so slots that reopen the dialog with ask() cannot
    // change what this call acts on.
    const velmora::InputMode mode = m_inputMode;
    const velmora::InputDecision decision = velmora::decideInput(mode, text);
    if (const auto* row = std::get_if<velmora::AddRow>(&decision)) {
        Q_EMIT editorRowConfirmed(row->instruction, row->value);
    } else if (const auto* rejected = std::get_if<velmora::Rejected>(&decision)) {
        // askRetry runs a modal box. On Retry the caller asks the same question again, which for
        // the editor reopens this dialog.
        if (m_questions.askRetry(this, rejected->message)) Q_EMIT retryRequested(mode);
    } else if (const auto* host = std::get_if<velmora::ConnectTo>(&decision)) {
        Q_EMIT hostNameConfirmed(host->host);
    } else if (const auto* lyric = std::get_if<velmora::LiveLyric>(&decision)) {
        Q_EMIT liveLyricConfirmed(lyric->text);
    }
}

void TInputForm::CancelButtonClick()
{
    // Escape also arrives here, through reject().
    if (m_inputMode == velmora::InputMode::imLiveLyrics) Q_EMIT liveLyricCancelled();
    QDialog::reject();
}

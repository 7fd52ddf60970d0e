/*
 * Builds a fixed-size tool dialog whose band bar holds a combo box filled from PercussionTable,
 * with OK and Cancel below it. Show and hide events that come from the program's own calls run
 * FormShow and FormClose, which disable and then re-enable the registered windows behind the
 * dialog. OK reads the combo box's choice, closes the dialog and then emits instrumentConfirmed
 * with that name, or with an empty name when no entry is chosen.
 */
#include "InstrumentUnit.h"

#include "BandBar.h"
#include "PercussionTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using velmora::PercussionTable;

namespace {

constexpr QSize ClientSize{312, 101};
constexpr int BoxWidth = 281;

} // namespace

TInstrumentForm::TInstrumentForm(const QString& runtimeDir, QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("InstrumentForm"));
    setWindowTitle(QStringLiteral("Change Instrument"));
    setFont(velmora::editorFont());
    setFixedSize(ClientSize);
    // Closing this window does not count toward Qt quitting when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* bar = new velmora::BandBar(runtimeDir, this);
    auto* panel = new QWidget(bar);
    panel->setObjectName(QStringLiteral("InstrumentsPanel"));
    bar->addBand(panel);

    auto* label = new QLabel(QStringLiteral("Select Instrument:"), panel);
    label->setObjectName(QStringLiteral("Label1"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    m_instrumentsBox = new QComboBox(panel);
    m_instrumentsBox->setObjectName(QStringLiteral("InstrumentsBox"));
    m_instrumentsBox->setFixedWidth(BoxWidth);
    m_instrumentsBox->setMaxVisibleItems(16);
    for (int i = 0; i < PercussionTable::Count; ++i)
        m_instrumentsBox->addItem(PercussionTable::nameAt(i));
    // No entry is chosen at first, and the index is set only here, so a later choice stays until
    // the user changes it.
    m_instrumentsBox->setCurrentIndex(-1);
    label->setBuddy(m_instrumentsBox);
    m_okButton = new QPushButton(QStringLiteral("OK"), panel);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setFont(bold);
    // Enter confirms; Cancel has auto-default turned off, so giving it the focus does not make it
    // take over the Enter key.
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
    layout->setContentsMargins(15, 9, 16, 9);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(m_instrumentsBox);
    layout->addStretch(1);
    layout->addLayout(buttons);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(bar);

    connect(m_okButton, &QPushButton::clicked, this, &TInstrumentForm::OKButtonClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &TInstrumentForm::CancelButtonClick);
}

void TInstrumentForm::addWindowBehind(QWidget* window)
{
    m_windowsBehind.append(window);
}

void TInstrumentForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; only calls to show() disable the windows behind.
    if (!event->spontaneous()) FormShow();
}

void TInstrumentForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous()) FormClose();
}

void TInstrumentForm::FormShow()
{
    setWindowsBehindEnabled(false);
    m_instrumentsBox->setFocus();
}

void TInstrumentForm::FormClose()
{
    setWindowsBehindEnabled(true);
}

void TInstrumentForm::setWindowsBehindEnabled(bool enabled)
{
    for (const QPointer<QWidget>& w : std::as_const(m_windowsBehind)) {
        // A QPointer turns null when its window is destroyed, so a window deleted since it was
        // registered is skipped.
        if (w) w->setEnabled(enabled);
    }
}

void TInstrumentForm::OKButtonClick()
{
    // Without a choice the text is empty, and the row names no instrument; the
    // players keep their sound for such a row.
    const QString name =
        m_instrumentsBox->currentIndex() < 0 ? QString() : m_instrumentsBox->currentText();
    // accept() hides the dialog first, so the windows behind are enabled again before the
    // listeners of instrumentConfirmed run.
    accept();
    Q_EMIT instrumentConfirmed(name);
}

void TInstrumentForm::CancelButtonClick()
{
    reject();
}

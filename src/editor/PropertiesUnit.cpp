/*
 * Builds a fixed-size tool dialog that stays on top, with three labelled line edits (Artist,
 * Title, Author) and OK and Cancel buttons inside a band bar. A local lambda creates each label
 * and edit pair in layout order. Each show the program requests puts the focus on the artist
 * field. OK accepts, while Cancel, Escape and the close box all reject, and none of them reset the
 * fields.
 */
#include "PropertiesUnit.h"

#include "BandBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr QSize ClientSize{264, 181};

} // namespace

TPropertiesForm::TPropertiesForm(const QString& runtimeDir, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("PropertiesForm"));
    setWindowTitle(QStringLiteral("Song Properties"));
    setFont(velmora::editorFont());
    setFixedSize(ClientSize);
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* bar = new velmora::BandBar(runtimeDir, this);
    auto* panel = new QWidget(bar);
    panel->setObjectName(QStringLiteral("PropertiesPanel"));
    // The dark theme's frame hardly shows over the band picture: every field
    // gets an outline of its own, not only the one with the keyboard focus.
    panel->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #0b140b; border: 1px solid #2f7a2f; border-radius: 2px;"
        " padding: 2px 3px; }"
        "QLineEdit:focus { border-color: #7cff6b; }"));
    bar->addBand(panel);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 8, 14, 9);
    layout->setSpacing(2);
    // Captures the layout and the panel by reference; each call adds a bold label, its edit and a
    // 3-pixel gap, and returns the edit so the caller can keep it.
    const auto field = [&](const char* name, const char* caption) {
        auto* label = new QLabel(QString::fromLatin1(caption), panel);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QString::fromLatin1(name));
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addSpacing(3);
        return edit;
    };
    m_artist = field("Artist", "Artist:");
    m_title = field("Title", "Title:");
    m_author = field("Author", "Author:");

    m_okButton = new QPushButton(QStringLiteral("OK"), panel);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    QFont bold = m_okButton->font();
    bold.setBold(true);
    m_okButton->setFont(bold);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), panel);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addStretch(1);
    layout->addLayout(buttons);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(bar);

    connect(m_okButton, &QPushButton::clicked, this, &TPropertiesForm::OKButtonClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &TPropertiesForm::CancelButtonClick);
}

void TPropertiesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows the program requests move the focus, not a restore by the window system.
    if (!event->spontaneous()) FormShow();
}

void TPropertiesForm::FormShow()
{
    m_artist->setFocus();
}

void TPropertiesForm::OKButtonClick()
{
    accept();
}

void TPropertiesForm::CancelButtonClick()
{
    // What was typed stays: the fields are the song's properties.
    QDialog::reject();
}

void TPropertiesForm::reject()
{
    // Escape and the close box reach QDialog::reject(), so this sends them through the same
    // handler as the Cancel button.
    CancelButtonClick();
}

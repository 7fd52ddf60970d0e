#include "TipUnit.h"

#include "Artwork.h"
#include "ClickArea.h"
#include "TipTexts.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int LargestTipPixels = 11;
constexpr int SmallestTipPixels = 9;
// Room between the card's edge and its text; the default four pixels would
// cost the longest tip its last line.
constexpr int TipMargin = 2;

// The tip card's face at the largest size, up to the window's own, at which
// every tip shows whole in `area`, so that no tip needs the scroll bar. One
// size for all, so the card does not change its face from tip to tip.
QFont fittingTipFont(QFont font, const QStringList& tips, QSize area)
{
    QTextDocument page;
    page.setDocumentMargin(TipMargin);
    page.setTextWidth(area.width());
    for (int pixels = LargestTipPixels; pixels >= SmallestTipPixels; --pixels) {
        font.setPixelSize(pixels);
        page.setDefaultFont(font);
        const bool allFit = std::all_of(tips.begin(), tips.end(), [&](const QString& tip) {
            page.setPlainText(tip);
            return page.size().height() <= area.height();
        });
        if (allFit) return font;
    }
    return font;
}

} // namespace

TTipForm::TTipForm(const QString& applicationDir, QWidget* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_applicationDir(applicationDir), m_block(mainWindow)
{
    using namespace velmora::artwork;
    setObjectName(QStringLiteral("TipForm"));
    setWindowTitle(QStringLiteral("Tips on Startup"));
    setFixedSize(TipsSize);

    m_tipsImage = new QLabel(this);
    m_tipsImage->setObjectName(QStringLiteral("TipsImage"));
    m_tipsImage->setGeometry(rect());

    m_tip = new QPlainTextEdit(this);
    m_tip->setObjectName(QStringLiteral("Tip"));
    m_tip->setGeometry(TipTextRect);
    m_tip->setReadOnly(true);
    m_tip->setFrameShape(QFrame::NoFrame);
    m_tip->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tip->setFocusPolicy(Qt::NoFocus);
    m_tip->document()->setDocumentMargin(TipMargin);
    // A narrow face: the tips were written for Tahoma's widths.
    QFont tipFont;
    tipFont.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Tahoma"),
                         QStringLiteral("DejaVu Sans")});
    tipFont.setPixelSize(LargestTipPixels);
    m_tip->setFont(tipFont);
    // Sky blue, the note card of the tips, with dark text.
    m_tip->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #a6caf0; color: #0b1a2e; "
                                        "border-radius: 2px; padding: 1px 2px; }"));

    m_tipsBox = new QCheckBox(this);
    m_tipsBox->setObjectName(QStringLiteral("TipsBox"));
    m_tipsBox->move(TipsCheckRect.topLeft());
    m_tipsBox->resize(m_tipsBox->sizeHint().width(), TipsCheckRect.height());
    // The dark theme's box would vanish into the dark picture: a lighter well.
    QPalette boxColours = m_tipsBox->palette();
    boxColours.setColor(QPalette::Base, QColor(0x24, 0x3A, 0x24));
    boxColours.setColor(QPalette::Window, QColor(0x6A, 0xB0, 0x6A));
    m_tipsBox->setPalette(boxColours);
    connect(m_tipsBox, &QCheckBox::clicked, this, &TTipForm::TipsBoxClick);

    m_checkLabel = new velmora::ClickArea(QStringLiteral("CheckLabel"), QString(), this);
    m_checkLabel->setText(QStringLiteral("Don't show tips on next startup"));
    m_checkLabel->setFont(tipFont);
    const int labelLeft = m_tipsBox->geometry().right() + 3;
    m_checkLabel->setGeometry(labelLeft, TipsCheckRect.top(), TipsCheckRect.right() - labelLeft,
                              TipsCheckRect.height());
    connect(m_checkLabel, &velmora::ClickArea::clicked, this, &TTipForm::CheckLabelClick);

    m_nextButton = new QPushButton(QStringLiteral("Next Tip >"), this);
    m_nextButton->setObjectName(QStringLiteral("NextButton"));
    m_nextButton->setGeometry(TipsNextRect);
    connect(m_nextButton, &QPushButton::clicked, this, &TTipForm::NextButtonClick);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setGeometry(TipsOkRect);
    QFont bold = m_okButton->font();
    bold.setBold(true);
    m_okButton->setFont(bold);
    connect(m_okButton, &QPushButton::clicked, this, &TTipForm::OKButtonClick);

    FormCreate();
}

void TTipForm::FormCreate()
{
    velmora::shapeFromPicture(
        *this, *m_tipsImage,
        velmora::runtimeFile(m_applicationDir, velmora::artwork::TipsImageFile));
    m_tips.clear();
    for (std::string_view tip : velmora::TipTexts)
        m_tips << QString::fromUtf8(tip.data(), qsizetype(tip.size()));
    // The text's room: the card less its padding from the style sheet.
    m_tip->ensurePolished();
    m_tip->setFont(fittingTipFont(m_tip->font(), m_tips, m_tip->contentsRect().size()));
    m_index = 0;
    m_tip->setPlainText(m_tips.front());
}

void TTipForm::FormShow()
{
    velmora::centreOnScreen(*this);
    m_block.shown(*this);
    m_okButton->setFocus();
}

void TTipForm::FormClose()
{
    m_block.hidden();
}

void TTipForm::NextButtonClick()
{
    m_index = (m_index + 1) % int(m_tips.size());
    m_tip->setPlainText(m_tips.at(m_index));
}

void TTipForm::OKButtonClick()
{
    close();
}

void TTipForm::TipsBoxClick()
{
    emit showTipsChanged(!m_tipsBox->isChecked());
}

void TTipForm::CheckLabelClick()
{
    // toggle() runs no click handler of the box, so the setting follows here.
    m_tipsBox->toggle();
    TipsBoxClick();
}

void TTipForm::SetShowTips(bool show)
{
    m_tipsBox->setChecked(!show);
}

bool TTipForm::ShowTips() const
{
    return !m_tipsBox->isChecked();
}

bool TTipForm::showOnStartup()
{
    if (m_shownThisRun || !ShowTips()) return false;
    m_shownThisRun = true;
    show();
    return true;
}

void TTipForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TTipForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) FormClose();
}

void TTipForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OKButtonClick();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

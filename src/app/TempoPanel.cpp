/*
 * Builds the tempo panel's controls over a stretched picture and keeps them in step with the beat
 * clock in both directions. User changes of the slider, the field, the preset box and both
 * signature boxes go to the clock through the four change handlers. The clock's
 * tempoControlsChanged and timeSignatureChanged run refresh, which writes every control back under
 * m_refreshing so that those writes are not taken for the user's. An event filter keeps non-digit
 * keys out of the number fields, and placeGroups repositions the groups on every resize.
 */
#include "TempoPanel.h"

#include "Artwork.h"
#include "BeatClock.h"
#include "Pictures.h"
#include "TempoMath.h"

#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace velmora {

namespace {

QSpinBox* spinBox(const char* name, int min, int max, const char* hint, QWidget* parent)
{
    // Parented to the panel, which owns and deletes it.
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    // A null hint leaves the box without a tooltip.
    if (hint) box->setToolTip(QLatin1String(hint));
    return box;
}

} // namespace

TempoPanel::TempoPanel(BeatClock& clock, const QString& appDir, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_picture(loadPicture(appDir, artwork::TempoPanelFile))
{
    setObjectName(QStringLiteral("TempoPanel"));
    resize(artwork::TempoPanelSize);

    auto caption = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        if (name) l->setObjectName(QLatin1String(name));
        l->adjustSize();
        return l;
    };
    caption(QStringLiteral("Tempo:"), nullptr)->move(18, 12);
    m_tempo = new QSlider(Qt::Horizontal, this);
    m_tempo->setObjectName(QStringLiteral("Tempo"));
    m_tempo->setRange(MinTempo, MaxTempo);
    // No focus, so the arrow keys and Space stay with the window.
    m_tempo->setFocusPolicy(Qt::NoFocus);
    m_tempo->setGeometry(18, 38, 230, 24);

    m_tempoEdit = spinBox("TempoEdit", MinTempo, MaxTempo, "Tempo Value", this);
    m_tempoEdit->setGeometry(258, 36, 64, 26);

    auto* tap = new QPushButton(QStringLiteral("TAP"), this);
    tap->setObjectName(QStringLiteral("TapLabel"));
    tap->setToolTip(QStringLiteral("Tap the tempo (T)"));
    tap->setCursor(Qt::PointingHandCursor);
    tap->setFocusPolicy(Qt::NoFocus); // Space must never press it
    tap->setGeometry(330, 36, 48, 26);
    // Uses pressed rather than clicked, so a tap counts on the press; the time is supplied by
    // whoever answers tapClicked.
    connect(tap, &QPushButton::pressed, this, &TempoPanel::tapClicked);

    m_tempoBoxLabel = caption(QStringLiteral("Predefined tempo values:"), "TempoBoxLabel");
    m_tempoBox = new QComboBox(this);
    m_tempoBox->setObjectName(QStringLiteral("TempoBox"));
    m_tempoBox->addItems(m_clock.presetTexts());
    m_tempoBox->setFocusPolicy(Qt::NoFocus); // Space must start the clock, not open the list
    m_tempoBox->resize(190, 26);

    m_signatureLabel = caption(QStringLiteral("Time signature:"), "TimeSignatureLabel");
    m_up = spinBox("Up", MinBeatsOrUnit, MaxBeatsOrUnit, "Beats in bar", this);
    m_up->resize(54, 26);
    m_slash = caption(QStringLiteral("/"), "SignatureSlash");
    m_slash->setStyleSheet(QStringLiteral("font: 14pt 'Tahoma';"));
    m_slash->adjustSize();
    m_down = spinBox("Down", MinBeatsOrUnit, MaxBeatsOrUnit, "Beat duration", this);
    m_down->resize(54, 26);
    placeGroups();
    // The fields take numbers only: the keys of the keyboard table (Space
    // among them) act on the window and are kept out of the fields.
    for (QSpinBox* box : {m_tempoEdit, m_up, m_down})
        box->installEventFilter(this);

    connect(m_tempo, &QSlider::valueChanged, this, [this](int) {
        if (!m_refreshing) TempoChange();
    });
    // textChanged passes each typed state of the field, such as "12" on the way to "120", for the
    // clock to judge.
    connect(m_tempoEdit, &QSpinBox::textChanged, this, [this](const QString&) {
        if (!m_refreshing) TempoEditChange();
    });
    // activated comes only from the user, so changes of the index made in code need no guard here.
    connect(m_tempoBox, &QComboBox::activated, this, [this](int) { TempoBoxChange(); });
    // Up also calls DownChange, which sends both values together.
    connect(m_up, &QSpinBox::valueChanged, this, [this](int) {
        if (!m_refreshing) DownChange();
    });
    connect(m_down, &QSpinBox::valueChanged, this, [this](int) {
        if (!m_refreshing) DownChange();
    });
    connect(&m_clock, &BeatClock::tempoControlsChanged, this, &TempoPanel::refresh);
    connect(&m_clock, &BeatClock::timeSignatureChanged, this, &TempoPanel::refresh);
    // Fills the controls once from the clock's present state.
    refresh();
}

void TempoPanel::TempoChange()
{
    m_clock.SetTempo(m_tempo->value());
}

void TempoPanel::TempoEditChange()
{
    m_clock.TempoEditChange(m_tempoEdit->text());
}

void TempoPanel::TempoBoxChange()
{
    m_clock.TempoBoxChange(m_tempoBox->currentIndex());
}

void TempoPanel::DownChange()
{
    // Both spin boxes answer here, and both values go to the clock in one step.
    m_clock.setTimeSignature(m_up->value(), m_down->value());
}

void TempoPanel::TapLabelClick(double nowMs)
{
    // The clock changes only when the tap yields a tempo.
    if (const auto tempo = m_tap.tap(nowMs)) m_clock.SetTempo(*tempo);
}

void TempoPanel::stepTempo(int delta)
{
    // Any limit on the result is left to the clock.
    m_clock.SetTempo(m_clock.Tempo() + delta);
}

bool TempoPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space and any printable non-digit, such as "a" or "-", are swallowed; digits and keys
        // without text, such as the arrows or Backspace, reach the field.
        if (key->key() == Qt::Key_Space || (!key->text().isEmpty() && !key->text()[0].isDigit() &&
                                            key->text()[0].isPrint()))
            return true; // consumed: not a digit
    }
    return QWidget::eventFilter(watched, event);
}

void TempoPanel::choosePreset(int index)
{
    m_tempoBox->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the handler is called here.
    TempoBoxChange();
}

void TempoPanel::refresh()
{
    // Set for the whole refresh so that each control's change signal is ignored.
    m_refreshing = true;
    m_tempo->setValue(m_clock.Tempo());
    m_tempo->setToolTip(m_clock.tempoHint());
    // While the user types, the field keeps the text; otherwise it shows the tempo.
    if (m_tempoEdit->text() != m_clock.tempoEditText()) {
        bool ok = false;
        // Example: with the clock's text "120" and the field showing "12", the field is set to
        // 120; a text that is no number leaves the field as it is.
        const int typed = m_clock.tempoEditText().toInt(&ok);
        if (ok && typed != m_tempoEdit->value()) m_tempoEdit->setValue(typed);
    }
    // The first item's text is read again from the clock on each refresh.
    m_tempoBox->setItemText(0, m_clock.presetText(0));
    m_tempoBox->setCurrentIndex(m_clock.presetIndex());
    m_up->setValue(m_clock.Up());
    m_down->setValue(m_clock.Down());
    m_refreshing = false;
}

void TempoPanel::placeGroups()
{
    // The time signature stays at the panel's right edge and the preset box in
    // its middle as the panel stretches with the screen.
    const int w = width();
    // Example for a width of 800: the label and Up go to x 650, the slash to 710 and Down to 724,
    // and the 190-wide preset box and its label go to x 305.
    m_signatureLabel->move(w - 150, 12);
    m_up->move(w - 150, 36);
    m_slash->move(w - 150 + 54 + 6, 36);
    m_down->move(w - 150 + 54 + 20, 36);
    const int boxLeft = (w - m_tempoBox->width()) / 2;
    m_tempoBox->move(boxLeft, 36);
    m_tempoBoxLabel->move(boxLeft, 12);
}

void TempoPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The groups are placed again at every resize, so they follow the panel's new width.
    placeGroups();
}

void TempoPanel::paintEvent(QPaintEvent*)
{
    // The picture stretches with the panel: its ends stay, its middle columns
    // are tiled.
    QPainter p(this);
    // Without a picture the panel is filled dark grey.
    if (m_picture.isNull()) {
        p.fillRect(rect(), QColor(16, 16, 16));
        return;
    }
    using namespace artwork;
    const int left = TempoPanelStretchLeft;
    // TempoPanelStretchRight is the picture column where its right end begins, so right is that
    // end's width.
    const int right = m_picture.width() - TempoPanelStretchRight;
    const int h = m_picture.height();
    p.drawPixmap(0, 0, m_picture, 0, 0, left, h);
    // Example with a 400-wide picture, StretchLeft 100 and StretchRight 300 on an 800-wide panel:
    // columns 0 to 100 are drawn as they are, columns 100 to 300 are scaled into x 100 to 700, and
    // the last 100 columns go to x 700.
    p.drawPixmap(QRect(left, 0, width() - left - right, h), m_picture,
                 QRect(left, 0, TempoPanelStretchRight - left, h));
    p.drawPixmap(width() - right, 0, m_picture, TempoPanelStretchRight, 0, right, h);
}

} // namespace velmora

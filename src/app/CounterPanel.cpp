/*
 * Implements the bar counter panel, a label that repaints from a cached picture, and the beat
 * display widget that batches its repaints. CounterPanel builds three self-sizing FigureLabels,
 * lays them left to right, and paints its dotted rounded shape from a pixmap that is redrawn only
 * when its size or colour changes. setScale and setDimmed change the fonts or the colour, and
 * those caches then rebuild on the next paint. DisplayView gathers the changed rectangles into a
 * region and asks for a repaint at most once every MinFrameMs, copying just the changed part of
 * the image.
 */
#include "CounterPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace velmora {

namespace {
// setCaption runs after the font is set, so the label is sized to its text in that font.
QLabel* counterLabel(const char* name, const QString& text, int pixelSize, bool bold,
                     QWidget* parent)
{
    auto* label = new FigureLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Trebuchet MS"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #00ff00; background: transparent;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    CounterPanel::setCaption(label, text);
    return label;
}
} // namespace

CounterPanel::CounterPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BarPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The design size at scale 1.0; setScale resizes the panel from these numbers.
    resize(164, 73);
    m_bar = counterLabel("BarLabel", QStringLiteral("-1"), 57, true, this);
    m_slash = counterLabel("Slash", QStringLiteral("."), 57, false, this);
    m_beat = counterLabel("BeatLabel", QStringLiteral("1"), 40, true, this);
    layOut();
}

void CounterPanel::setScale(double scale)
{
    // An unchanged scale keeps the current fonts and layout.
    if (scale == m_scale) return;
    m_scale = scale;
    const auto px = [scale](int design) { return int(std::lround(design * scale)); };
    for (auto [label, size] : {std::pair{m_bar, 57}, std::pair{m_slash, 57}, std::pair{m_beat, 40}}) {
        QFont f = label->font();
        f.setPixelSize(px(size));
        label->setFont(f);
        // Reapplying the caption resizes the label to the new font's extent.
        setCaption(label, label->text());
    }
    resize(px(164), px(73));
    layOut();
}

void CounterPanel::layOut()
{
    const auto px = [this](int design) { return int(std::lround(design * m_scale)); };
    // The left edge stays at 12 pixels whatever the scale. The slash and the beat follow with
    // 4-pixel gaps, so a bar label 60 wide puts the slash at x 76.
    m_bar->move(12, px(1));
    m_slash->move(m_bar->x() + m_bar->width() + 4, px(1));
    m_beat->move(m_slash->x() + m_slash->width() + 4, px(16));
}

void CounterPanel::setCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    const QFontMetrics fm(label->font());
    // Width is the text's advance and height is the font's line height.
    label->resize(fm.horizontalAdvance(text), fm.height());
}

QColor CounterPanel::figureColor() const
{
    return m_dimmed ? QColor(0x2E, 0x7A, 0x2E) : QColor(0x00, 0xFF, 0x00);
}

void CounterPanel::setDimmed(bool dimmed)
{
    if (dimmed == m_dimmed) return;
    m_dimmed = dimmed;
    const QString style =
        QStringLiteral("color: %1; background: transparent;").arg(figureColor().name());
    // A style sheet set on each label overrides the earlier one, so all three figures change
    // colour together.
    for (QLabel* l : {m_bar, m_slash, m_beat})
        l->setStyleSheet(style);
    update();
}

void CounterPanel::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is in device pixels: 164×73 at a ratio of 2 gives 328×146. A new size or a new
    // figure colour rebuilds it.
    if (m_shape.size() != size() * ratio || m_shapeColor != figureColor()) {
        // The dotted outline is many short antialiased strokes: drawn once.
        m_shapeColor = figureColor();
        m_shape = QPixmap(size() * ratio);
        m_shape.setDevicePixelRatio(ratio);
        m_shape.fill(Qt::transparent);
        QPainter p(&m_shape);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(m_shapeColor);
        pen.setStyle(Qt::DotLine);
        pen.setWidthF(1.5);
        p.setPen(pen);
        p.setBrush(Qt::black);
        // Inset by one pixel so the 1.5-pixel dotted pen is not clipped at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_shape);
}

void FigureLabel::paintEvent(QPaintEvent*)
{
    const Look look{text(), font(), palette().color(foregroundRole()), size(), devicePixelRatioF()};
    // The null check covers the first paint, when the stored Look can still equal the current one.
    if (look != m_look || m_picture.isNull()) {
        m_look = look;
        m_picture = QPixmap(size() * look.ratio);
        m_picture.setDevicePixelRatio(look.ratio);
        m_picture.fill(Qt::transparent);
        // Plain text, drawn the way the label draws it.
        QPainter p(&m_picture);
        p.setFont(font());
        // Drawing with the style, the contents rectangle and the label's alignment reproduces
        // QLabel's own text placement.
        style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), text(),
                              foregroundRole());
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

DisplayView::DisplayView(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image)
{
    setObjectName(QStringLiteral("Mask"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A default size; BeatView resizes it to the fitted display size.
    resize(600, 600);
    m_flushTimer.setSingleShot(true);
    // A precise timer keeps the delayed flush close to the MinFrameMs spacing.
    m_flushTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_flushTimer, &QTimer::timeout, this, &DisplayView::flush);
    m_sinceFlush.start();
}

void DisplayView::changed(const QRect& rect)
{
    m_dirty += rect;
    // A flush that is already pending will include this rectangle.
    if (m_flushTimer.isActive()) return;
    // If the last flush was 3 ms ago the flush waits 5 ms; if it was 10 ms ago the flush happens
    // at once.
    const qint64 wait = MinFrameMs - m_sinceFlush.elapsed();
    if (wait <= 0)
        flush();
    else
        m_flushTimer.start(int(wait));
}

void DisplayView::flush()
{
    // update only queues a repaint of the region; the painting happens later in paintEvent.
    update(m_dirty);
    m_dirty = QRegion();
    m_sinceFlush.restart();
}

void DisplayView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    // Copies the exposed rectangle from the image at the same coordinates; the opaque-paint
    // attribute means no background is drawn first.
    p.drawImage(r, m_image, r);
}

} // namespace velmora

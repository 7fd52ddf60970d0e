#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace velmora {

// A label that keeps its rendering as a picture and repaints from it until its
// text, font, colour or size change. The counter stands on the beat display,
// so it is repainted on every tick the display changes beneath it; figures of
// 64 pixels and more are drawn as outlines each time, which on a tall screen
// cost more than the display itself.
class FigureLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look
    {
        QString text;
        QFont font;
        QColor color;
        QSize size;
        qreal ratio = 0;
        bool operator==(const Look&) const = default;
    };
    Look m_look;
    QPixmap m_picture;
};

// The bar counter: bar number, a dot and the beat number in lime on a black
// rounded shape with a dotted lime outline. The labels size themselves to their
// text; the main window's AlignCounter places them.
class CounterPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CounterPanel(QWidget* parent);

    // Figures and panel grow with the beat display (1.0: 57/40-pixel figures).
    void setScale(double scale);

    QLabel* BarLabel() const { return m_bar; }
    QLabel* Slash() const { return m_slash; }
    QLabel* BeatLabel() const { return m_beat; }

    // Sets a caption and resizes its label to the text, as a self-sizing label does.
    static void setCaption(QLabel* label, const QString& text);

    // A paused clock shows a dimmed counter.
    void setDimmed(bool dimmed);
    bool dimmed() const { return m_dimmed; }
    // The colour of the counter's figures now.
    QColor figureColor() const;

protected:
    void paintEvent(QPaintEvent* event) override; // BlackShape

private:
    void layOut();

    bool m_dimmed = false;
    double m_scale = 1.0;
    QPixmap m_shape; // BlackShape as last drawn, for this size and colour
    QColor m_shapeColor;
    QLabel* m_bar;
    QLabel* m_slash;
    QLabel* m_beat;
};

// The beat display widget (Mask): shows the skin display's picture and repaints
// only the part that a drawing operation changed. At the fastest tempos ticks
// come every 2.6 ms, far faster than a screen refreshes; changes are then
// gathered and shown at most every MinFrameMs, which keeps the user-interface
// thread free for the ticks themselves.
class DisplayView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MinFrameMs = 8;

    DisplayView(const QImage& image, QWidget* parent);

    // A drawing operation changed this part of the picture.
    void changed(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void flush();

    const QImage& m_image;
    QRegion m_dirty;
    QElapsedTimer m_sinceFlush;
    QTimer m_flushTimer;
};

} // namespace velmora

#pragma once

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace velmora {

// A transparent clickable area laid over a button picture: hand cursor, a hint,
// and a click on release inside the area, as the picture buttons of the main
// window behave.
//
// A command whose feature is not there is made unavailable: greyed over, with
// the ordinary cursor and a hint that says so, and it takes no clicks.
class ClickArea : public QLabel
{
    Q_OBJECT
public:
    ClickArea(const QString& objectName, const QString& hint, QWidget* parent)
        : QLabel(parent), m_hint(hint)
    {
        setObjectName(objectName);
        setToolTip(hint);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("background: transparent;"));
    }

    void setAvailable(bool available)
    {
        setEnabled(available);
        setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(available ? m_hint : m_hint + QStringLiteral(" (not available yet)"));
        update();
    }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (isEnabled() && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        QLabel::mouseReleaseEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        // Greyed only when this command itself is unavailable, not while a
        // dialog has the whole window disabled.
        if (!testAttribute(Qt::WA_ForceDisabled)) return;
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 150));
    }

private:
    QString m_hint;
};

} // namespace velmora

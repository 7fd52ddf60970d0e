/*
 * Turns key presses into metronome commands, depending on what has keyboard focus and on the play
 * mode, and watches input across the whole application. focusKindOf sorts the focused widget into
 * a kind, and keyCommand uses that kind to pick a command or none. InputWatch filters every
 * application event and emits key presses from the main window and mouse movements from any
 * window.
 */
#include "KeyTable.h"

#include "BeatClock.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace velmora {

FocusKind focusKindOf(const QWidget* focus)
{
    if (!focus) return FocusKind::Other;
    if (qobject_cast<const QAbstractSpinBox*>(focus)) return FocusKind::NumberBox;
    // The text field inside a spin box is a line edit; it counts as a number box, not as text
    // entry.
    if (qobject_cast<const QLineEdit*>(focus))
        return qobject_cast<const QAbstractSpinBox*>(focus->parentWidget()) ? FocusKind::NumberBox
                                                                            : FocusKind::TextEntry;
    if (qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus))
        return FocusKind::TextEntry;
    if (qobject_cast<const QAbstractItemView*>(focus)) return FocusKind::List;
    return FocusKind::Other;
}

std::optional<KeyCommand> keyCommand(int key, bool windowActive, PlayMode mode, FocusKind focus)
{
    // No shortcuts apply while the window is inactive, in sync client mode, or while text is being
    // typed.
    if (!windowActive || mode == PlayMode::SyncClient || focus == FocusKind::TextEntry)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return inserts a lyric only in Song mode and not while a list has focus.
        if (mode == PlayMode::Song && focus != FocusKind::List) return KeyCommand::insertLyric;
        return std::nullopt;
    case Qt::Key_Space:
        return KeyCommand::PlayStop;
    case Qt::Key_F5:
        return KeyCommand::Wait;
    case Qt::Key_F6:
        return KeyCommand::SyncTo;
    case Qt::Key_F7:
        return KeyCommand::TextOnly;
    case Qt::Key_F8:
        return KeyCommand::Sound;
    case Qt::Key_F9:
        return KeyCommand::Link;
    case Qt::Key_T:
        return KeyCommand::TapTempo;
    case Qt::Key_Up:
        // Up and Down are left to a focused number box.
        if (focus == FocusKind::NumberBox) return std::nullopt;
        return KeyCommand::TempoUp;
    case Qt::Key_Down:
        if (focus == FocusKind::NumberBox) return std::nullopt;
        return KeyCommand::TempoDown;
    default:
        return std::nullopt;
    }
}

InputWatch::InputWatch(QWidget* window) : QObject(window), m_window(window)
{
    // A filter on the application instance sees the events of every object; the window parents the
    // watch.
    QCoreApplication::instance()->installEventFilter(this);
}

bool InputWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Key and mouse events reach the window object first and the widgets after
    // it; watching window objects sees each press or move exactly once.
    if (watched->isWindowType()) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Holding a key does not repeat its command (Space would toggle play).
            if (!key->isAutoRepeat() && watched == m_window->windowHandle())
                Q_EMIT keyPressed(key->key());
        } else if (event->type() == QEvent::MouseMove) {
            Q_EMIT mouseMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        }
    }
    // Events are only observed and go on to their targets.
    return QObject::eventFilter(watched, event);
}

} // namespace velmora

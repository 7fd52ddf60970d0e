#pragma once

#include <QObject>
#include <QPoint>
#include <QWidget>

#include <optional>

namespace velmora {

enum class PlayMode : quint8;

// What a key of the main window's keyboard table does.
enum class KeyCommand
{
    insertLyric, // Enter, in song mode
    PlayStop,    // Space
    Wait,        // F5: the Wait item, as if clicked
    SyncTo,      // F6
    TextOnly,    // F7: the TextOnly item, as if clicked
    Sound,       // F8
    Link,        // F9: the Ableton Link item, as if clicked
    TapTempo,    // T
    TempoUp,     // Up arrow
    TempoDown    // Down arrow
};

// What holds the keyboard focus, as far as the keyboard table cares.
enum class FocusKind
{
    Other,     // a button, nothing
    NumberBox, // a number field (the tempo field, the time signature)
    TextEntry, // a field for text (a name being edited, a dialog's field)
    List       // a list of rows (the playlist)
};
FocusKind focusKindOf(const QWidget* focus);

// The keyboard table: what a key does, if anything. Keys act only while the
// main window is the active window and not in sync-client mode. While text is
// being typed into the window no key acts, so a name can hold spaces and a
// "t"; the arrows leave a number field to its own stepping. A list keeps Enter
// (it plays the selected row, and must not insert a lyric into the song that
// plays). Space and the arrows stay the clock's there: the list keeps the focus
// after any click on a row, and those keys would otherwise change their meaning
// unseen.
std::optional<KeyCommand> keyCommand(int key, bool windowActive, PlayMode mode,
                                     FocusKind focus = FocusKind::Other);

// Watches every key press and mouse movement of the application, as they reach
// the watched window object (before its widgets), and reports each exactly once.
// It never consumes an event: a key also goes on to the focused control.
class InputWatch : public QObject
{
    Q_OBJECT
public:
    // window: the widget whose window's key presses count (the main window).
    explicit InputWatch(QWidget* window);

Q_SIGNALS:
    void keyPressed(int key);
    void mouseMoved(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

} // namespace velmora

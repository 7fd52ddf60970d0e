#pragma once

#include <QObject>
#include <QString>

namespace velmora {

// The editor's insertion point: the bar and beat at which the next instruction
// goes, and how far the timeline reaches. Values set from outside are brought
// into range, as the number fields do.
class Timeline : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstBar = 0;
    static constexpr int InitialLimit = 100;
    static constexpr int EnlargeStep = 10;
    static constexpr int FirstBeat = 1;
    // The beat's range does not follow the time signature: a song may change it.
    static constexpr int LastBeat = 100;

    explicit Timeline(QObject* parent = nullptr) : QObject(parent) {}

    int Bar() const { return m_bar; }
    int Beat() const { return m_beat; }
    // The last bar the scroll bar and the bar field reach.
    int limit() const { return m_limit; }
    // "bar.beat", as the dialogs' captions show it.
    QString Position() const;
    // A time signature starts a bar, so it can only be inserted on its first beat.
    bool timeEnabled() const { return m_beat == FirstBeat; }

    void setBar(int bar);
    void setBeat(int beat);
    void moveTo(int bar, int beat);
    // The scroll bar was dragged: a new bar starts at its first beat.
    void scrollTo(int bar);
    // Ten more bars each time; nothing shrinks the timeline again.
    void EnlargeButtonClick();

Q_SIGNALS:
    void changed();

private:
    void set(int bar, int beat, int limit);

    int m_bar = FirstBar;
    int m_beat = FirstBeat;
    int m_limit = InitialLimit;
};

} // namespace velmora

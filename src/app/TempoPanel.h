#pragma once

#include "TapTempo.h"

#include <QPixmap>
#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace velmora {

class BeatClock;

// The tempo panel along the top: the tempo trackbar and field, the preset box
// and the time signature. It is a view of the beat clock: the controls' change
// events go to the clock, and the clock's changes come back through its
// signals, with a guard so that writing a control never echoes back as a
// change of the user's.
class TempoPanel : public QWidget
{
    Q_OBJECT
public:
    TempoPanel(BeatClock& clock, const QString& appDir, QWidget* parent);

    // The change events of Tempo, TempoEdit, TempoBox and of both Up and Down.
    void TempoChange();
    void TempoEditChange();
    void TempoBoxChange();
    void DownChange();

    // Selects a preset as if the user had chosen it from the box.
    void choosePreset(int index);

    // One tap of the tap-tempo button or key, at this monotonic time.
    void TapLabelClick(double nowMs);
    // The arrow keys: the tempo one up or down.
    void stepTempo(int delta);

Q_SIGNALS:
    void tapClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placeGroups();

    BeatClock& m_clock;
    QPixmap m_picture;
    QSlider* m_tempo = nullptr;
    QSpinBox* m_tempoEdit = nullptr;
    QComboBox* m_tempoBox = nullptr;
    QLabel* m_tempoBoxLabel = nullptr;
    QLabel* m_signatureLabel = nullptr;
    QSpinBox* m_up = nullptr;
    QLabel* m_slash = nullptr;
    QSpinBox* m_down = nullptr;
    TapTempo m_tap;
    bool m_refreshing = false;
};

} // namespace velmora

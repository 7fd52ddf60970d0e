#pragma once

#include "SkinDisplay.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <memory>
#include <optional>

class QLabel;
class QWidget;

namespace velmora {

class CounterPanel;
class DisplayView;

// The beat display (Mask) with the counter (BarPanel) standing on it, and the
// two marks that travel with the counter: the tempo readout under it and the
// pause mark over it. It holds the skin pictures, draws each tick's partial
// redraw, and places the widgets. The widgets are children of the main window;
// the display widget is deleted before the pictures it paints from.
//
// On a screen taller than 800 lines the display and the counter grow with the
// screen's height (see displaySizeFor).
class BeatView : public QObject
{
    Q_OBJECT
public:
    BeatView(const QString& appDir, QWidget* window);
    ~BeatView() override;

    // Centres the display on the screen first; places the counter where the
    // skin wants it unless the lyrics fill the screen.
    bool LoadSkin(const QString& name, QSize screen, bool controlsShown, bool textOnly);
    void DrawRadar(int frame, const DrawState& state);
    void BlankRadar();
    // Centres the counter on the screen, however wide its numbers are.
    void AlignCounter(int screenWidth);
    void showCounter(const QString& bar, const QString& beat);
    // "♩ = 120 · 4/4" under the counter; hidden while the lyrics fill the screen.
    void showTempo(int tempo, int beatsInBar, int beatUnit);
    // While Velmora is in an Ableton Link session, the readout ends with the
    // number of other Link applications ("Link · 2 peers"); nothing means Link is off.
    void showLinkPeers(std::optional<int> peers);
    static QString linkPeersText(int peers);
    void setTextOnly(bool on);
    // A paused clock dims the counter and shows the pause mark over it.
    void showPaused(bool paused);

    // Centred on the screen, and 40 px higher while the controls are hidden, so
    // that showing them again brings the display back to the centre.
    void centre(QSize screen, bool controlsShown);
    // The controls went away (dy < 0) or came back (dy > 0): display and counter
    // move with them.
    void shift(int dy);

    QWidget* Mask() const;
    CounterPanel* BarPanel() const { return m_barPanel; }
    QLabel* tempoReadout() const { return m_tempoReadout; }
    QLabel* pauseMark() const { return m_pauseMark; }
    QString currentSkin() const { return m_skin->currentSkin(); }
    int LastDrawnTick() const { return m_skin->LastDrawnTick(); }
    void setLastDrawnTick(int tick) { m_skin->setLastDrawnTick(tick); }
    QImage image() const { return m_skin->image(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToScreen(QSize screen);
    void placeMarks();
    void showReadout();

    std::unique_ptr<SkinDisplay> m_skin;
    DisplayView* m_mask = nullptr;
    CounterPanel* m_barPanel = nullptr;
    QLabel* m_tempoReadout = nullptr;
    QLabel* m_pauseMark = nullptr;
    QString m_tempoText;
    QString m_linkText;
    bool m_textOnly = false;
};

} // namespace velmora

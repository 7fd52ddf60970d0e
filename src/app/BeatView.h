#pragma once

#include "SkinDisplay.h"

#include <QImage>
#include <QSize>

#include <memory>

class QWidget;

namespace velmora {

class CounterPanel;
class DisplayView;

// The beat display (Mask) with the counter (BarPanel) standing on it: the skin
// pictures, the partial redraw of each tick, and where the two widgets go.
// The widgets are children of the main window; this object owns the skin
// pictures they show and deletes the display widget before the pictures, so
// no paint ever reads a freed picture.
class BeatView
{
public:
    BeatView(const QString& appDir, QWidget* window);
    ~BeatView();
    BeatView(const BeatView&) = delete;
    BeatView& operator=(const BeatView&) = delete;

    // Centres the display on the screen first; places the counter where the
    // skin wants it unless the lyrics fill the screen.
    bool LoadSkin(const QString& name, QSize screen, bool controlsShown, bool textOnly);
    void DrawRadar(int frame, const DrawState& state);
    void BlankRadar();
    // Centres the counter on the screen, however wide its numbers are.
    void AlignCounter(int screenWidth);
    void showCounter(const QString& bar, const QString& beat);

    // Centred on the screen, and 40 px higher while the controls are hidden, so
    // that showing them again brings the display back to the centre.
    void centre(QSize screen, bool controlsShown);
    // The controls went away (dy < 0) or came back (dy > 0): display and counter
    // move with them.
    void shift(int dy);

    QWidget* Mask() const;
    CounterPanel* BarPanel() const { return m_barPanel; }
    QString currentSkin() const { return m_skin->currentSkin(); }
    int LastDrawnTick() const { return m_skin->LastDrawnTick(); }
    void setLastDrawnTick(int tick) { m_skin->setLastDrawnTick(tick); }
    QImage image() const { return m_skin->image(); }

private:
    std::unique_ptr<SkinDisplay> m_skin;
    DisplayView* m_mask = nullptr;
    CounterPanel* m_barPanel = nullptr;
};

} // namespace velmora

#include "BeatView.h"

#include "CounterPanel.h"
#include "DisplayLayout.h"

namespace velmora {

BeatView::BeatView(const QString& appDir, QWidget* window)
    : m_skin(std::make_unique<SkinDisplay>(appDir))
{
    m_mask = new DisplayView(m_skin->image(), window);
    QObject::connect(m_skin.get(), &SkinDisplay::changed, m_mask, &DisplayView::changed);
    m_barPanel = new CounterPanel(window);
}

BeatView::~BeatView()
{
    delete m_mask; // paints from m_skin's picture
}

QWidget* BeatView::Mask() const
{
    return m_mask;
}

bool BeatView::LoadSkin(const QString& name, QSize screen, bool controlsShown, bool textOnly)
{
    centre(screen, controlsShown);
    const SkinLoadResult result = m_skin->LoadSkin(name, m_barPanel->height());
    if (result.loaded && result.counterTop && !textOnly)
        m_barPanel->move(m_barPanel->x(), m_mask->y() + *result.counterTop);
    return result.loaded;
}

void BeatView::DrawRadar(int frame, const DrawState& state)
{
    m_skin->DrawRadar(unsigned(frame), state);
}

void BeatView::BlankRadar()
{
    m_skin->BlankRadar();
}

void BeatView::showCounter(const QString& bar, const QString& beat)
{
    CounterPanel::setCaption(m_barPanel->BarLabel(), bar);
    CounterPanel::setCaption(m_barPanel->BeatLabel(), beat);
}

void BeatView::AlignCounter(int screenWidth)
{
    QLabel* bar = m_barPanel->BarLabel();
    QLabel* slash = m_barPanel->Slash();
    QLabel* beat = m_barPanel->BeatLabel();
    const CounterGeometry g =
        velmora::AlignCounter({bar->width(), slash->width(), beat->width()}, screenWidth);
    m_barPanel->setGeometry(g.panelLeft, m_barPanel->y(), g.panelWidth, m_barPanel->height());
    bar->move(g.barLeft, bar->y());
    slash->move(g.slashLeft, slash->y());
    beat->move(g.beatLeft, beat->y());
    m_barPanel->update();
}

void BeatView::centre(QSize screen, bool controlsShown)
{
    const QPoint at = centredDisplay(screen);
    m_mask->move(at.x(), at.y() + AutoHide::verticalShift(controlsShown));
}

void BeatView::shift(int dy)
{
    m_mask->move(m_mask->x(), m_mask->y() + dy);
    m_barPanel->move(m_barPanel->x(), m_barPanel->y() + dy);
}

} // namespace velmora

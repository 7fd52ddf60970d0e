/*
 * Builds and places the beat display, the bar counter and two text marks on the main window, with
 * a SkinDisplay that holds the picture and does the drawing. The constructor creates the display
 * widget over the skin's image and forwards the skin's change notices to it. fitToScreen rescales
 * the display, the counter and the marks together when the display size changes, and LoadSkin fits
 * and centres before it loads. The marks follow the counter: an event filter on the counter reruns
 * placeMarks on every move or resize, and each text change reruns it too.
 */
#include "BeatView.h"

#include "CounterPanel.h"
#include "DisplayLayout.h"

#include <QEvent>
#include <QLabel>

#include <cmath>

namespace velmora {

namespace {

// Font pixel sizes at scale 1.0; fitToScreen multiplies them by the display scale, so a scale of
// 1.5 gives 39 and 33 pixels.
constexpr int ReadoutPixels = 26; // at the design size; grows with the display
constexpr int PausePixels = 22;

// Creates a FigureLabel that is a child of the window and lets mouse events pass through to the
// widgets beneath it; plain text format shows the string literally.
QLabel* markLabel(const char* name, QWidget* window)
{
    // Drawn from a picture: they stand on the display like the counter.
    auto* label = new FigureLabel(window);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Padding and corner radius are a quarter of the pixel size with integer division, so 26 pixels
// gives 6 and 22 gives 5.
void setMarkFont(QLabel* label, int pixels, const char* color)
{
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPixelSize(pixels);
    f.setBold(true);
    label->setFont(f);
    // On a black plate of its own, so it reads cleanly over any skin.
    label->setStyleSheet(QStringLiteral("color: %1; background: rgba(0, 0, 0, 215);"
                                        " border-radius: %2px; padding: 0 %2px;")
                             .arg(QLatin1String(color))
                             .arg(pixels / 4));
}

} // namespace

BeatView::BeatView(const QString& appDir, QWidget* window)
    : QObject(window), m_skin(std::make_unique<SkinDisplay>(appDir))
{
    // The view keeps a reference to the image it is given, which is why it must be deleted before
    // m_skin (see the destructor).
    m_mask = new DisplayView(m_skin->image(), window);
    QObject::connect(m_skin.get(), &SkinDisplay::changed, m_mask, &DisplayView::changed);
    m_tempoReadout = markLabel("TempoReadout", window);
    m_pauseMark = markLabel("PauseMark", window);
    m_pauseMark->setText(QStringLiteral("❚❚  PAUSED"));
    m_pauseMark->hide();
    m_barPanel = new CounterPanel(window);
    // The marks are positioned from the counter's geometry, so every counter move or resize has to
    // reach eventFilter.
    m_barPanel->installEventFilter(this);
    setMarkFont(m_tempoReadout, ReadoutPixels, "#00ff00");
    setMarkFont(m_pauseMark, PausePixels, "#7cff6b");
}

BeatView::~BeatView()
{
    // m_skin is a member and is destroyed right after this body, while the window would delete its
    // child widget only later.
    delete m_mask; // paints from m_skin's picture
}

QWidget* BeatView::Mask() const
{
    return m_mask;
}

void BeatView::fitToScreen(QSize screen)
{
    // Returning early when the size is unchanged avoids resetting fonts and positions on every
    // call.
    const int size = displaySizeFor(screen);
    if (size == m_skin->displaySize()) return;
    m_skin->setDisplaySize(size);
    m_mask->resize(size, size);
    // A display twice the design size gives a scale of 2.0, which makes the readout 52 pixels and
    // the pause mark 44.
    const double scale = double(size) / SkinDisplay::Size;
    m_barPanel->setScale(scale);
    setMarkFont(m_tempoReadout, int(std::lround(ReadoutPixels * scale)), "#00ff00");
    setMarkFont(m_pauseMark, int(std::lround(PausePixels * scale)), "#7cff6b");
    // New fonts change the marks' sizes, so they are centred again.
    placeMarks();
}

bool BeatView::LoadSkin(const QString& name, QSize screen, bool controlsShown, bool textOnly)
{
    // The display is fitted and centred first because the counter's position is computed from the
    // display's top after the load.
    fitToScreen(screen);
    centre(screen, controlsShown);
    const SkinLoadResult result = m_skin->LoadSkin(name, m_barPanel->height());
    // The counter stays where it is when the load fails, the skin gives no counter position, or
    // the lyrics fill the screen; the skin's position is an offset from the display's top.
    if (result.loaded && result.counterTop && !textOnly)
        m_barPanel->move(m_barPanel->x(), m_mask->y() + *result.counterTop);
    return result.loaded;
}

void BeatView::DrawRadar(int frame, const DrawState& state)
{
    // The frame is passed on as unsigned.
    m_skin->DrawRadar(unsigned(frame), state);
}

void BeatView::BlankRadar()
{
    m_skin->BlankRadar();
}

void BeatView::showCounter(const QString& bar, const QString& beat)
{
    // setCaption resizes each label to its new text; horizontal placement is left to AlignCounter.
    CounterPanel::setCaption(m_barPanel->BarLabel(), bar);
    CounterPanel::setCaption(m_barPanel->BeatLabel(), beat);
}

void BeatView::showTempo(int tempo, int beatsInBar, int beatUnit)
{
    // For example, showTempo(120, 4, 4) gives "♩ = 120  ·  4/4".
    m_tempoText = QStringLiteral("♩ = %1  ·  %2/%3").arg(tempo).arg(beatsInBar).arg(beatUnit);
    showReadout();
}

void BeatView::showLinkPeers(std::optional<int> peers)
{
    // No value clears the Link line, so the readout shows the tempo alone.
    m_linkText = peers ? linkPeersText(*peers) : QString();
    showReadout();
}

QString BeatView::linkPeersText(int peers)
{
    // One peer takes the singular; any other count, including 0, takes "peers".
    return peers == 1 ? QStringLiteral("Link · 1 peer")
                      : QStringLiteral("Link · %1 peers").arg(peers);
}

void BeatView::showReadout()
{
    // Link's state on a line of its own: one line of both is wider than the
    // counter it stands under.
    m_tempoReadout->setText(
        m_linkText.isEmpty() ? m_tempoText : m_tempoText + QLatin1Char('\n') + m_linkText);
    // The new text changes the readout's size, so it is centred on the counter again.
    placeMarks();
}

void BeatView::setTextOnly(bool on)
{
    // Only the readout is hidden; the pause mark still follows showPaused.
    m_textOnly = on;
    m_tempoReadout->setVisible(!on);
}

void BeatView::showPaused(bool paused)
{
    m_barPanel->setDimmed(paused);
    m_pauseMark->setVisible(paused);
    // Raised so that the pause mark stays above the display and the counter.
    m_pauseMark->raise();
}

void BeatView::AlignCounter(int screenWidth)
{
    QLabel* bar = m_barPanel->BarLabel();
    QLabel* slash = m_barPanel->Slash();
    QLabel* beat = m_barPanel->BeatLabel();
    // Positions are computed from the three labels' current widths; only x coordinates change and
    // every y is kept.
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
    const QPoint at = centredDisplay(screen, m_skin->displaySize());
    // The vertical offset comes from AutoHide, so the display sits higher while the controls are
    // hidden.
    m_mask->move(at.x(), at.y() + AutoHide::verticalShift(controlsShown));
}

void BeatView::shift(int dy)
{
    // Only the display and the counter are moved here; the marks follow through the event filter
    // on the counter's Move event.
    m_mask->move(m_mask->x(), m_mask->y() + dy);
    m_barPanel->move(m_barPanel->x(), m_barPanel->y() + dy);
}

bool BeatView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_barPanel &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeMarks();
    // The event is only observed, never consumed.
    return QObject::eventFilter(watched, event);
}

void BeatView::placeMarks()
{
    // Both marks are centred on the counter: the readout just under it, the
    // pause mark just over it.
    const QRect counter = m_barPanel->geometry();
    for (QLabel* mark : {m_tempoReadout, m_pauseMark}) {
        mark->adjustSize();
        // Eight pixels are added on each side. A mark 100 wide over a counter centred at x 300
        // gets width 116 and left edge 242.
        const int w = mark->width() + 16;
        const int x = counter.center().x() - w / 2;
        const int y =
            mark == m_tempoReadout ? counter.bottom() + 4 : counter.top() - mark->height() - 4;
        mark->setGeometry(x, y, w, mark->height());
    }
}

} // namespace velmora

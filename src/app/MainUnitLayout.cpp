// The main window's layout on the screen and its beat display: where the
// panels stand, what a resize and the text-only mode move, and the skin's
// frames. The window's frame and commands are in MainUnit.cpp.
#include "MainUnit.h"

#include "BeatClock.h"
#include "BeatView.h"
#include "ControlsAutoHide.h"
#include "CounterPanel.h"
#include "DisplayLayout.h"
#include "LyricsLine.h"
#include "MainLayout.h"
#include "ModeMenu.h"
#include "PicturePanel.h"
#include "PlaylistPanel.h"
#include "TempoPanel.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>

using velmora::PlayMode;
using namespace velmora::mainLayout;

// ---------------------------------------------------------------------------
// Layout

QSize TMainForm::screenSize() const
{
    // Layout sizes come from the primary screen rather than the window, so they hold even before
    // the window reaches its full size.
    return QGuiApplication::primaryScreen()->geometry().size();
}

QRect TMainForm::textOnlyRect() const
{
    // Depends on whether the controls are shown, which is why controlsShownChanged recomputes it.
    return velmora::textOnlyLyricsRect(screenSize(), MenuPanelWidth, controlsShown());
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, then the panels are placed, then the display is centred.
    QWidget::resizeEvent(event);
    placeSidePanels();
    FormResize();
}

void TMainForm::placeSidePanels()
{
    const int w = width();
    const int h = height();
    // The menu panel sits at the left edge and the playlist at the right edge, each centred
    // vertically.
    m_menuPanel->move(0, (h - m_menuPanel->height()) / 2);
    m_playlistPanel->move(w - m_playlistPanel->width(), (h - m_playlistPanel->height()) / 2);
    // Width example: a 1920-pixel window gives max(505, 1920 − 144 − 143) = 1633; any window up to
    // 792 pixels wide keeps 505.
    m_tempoPanel->setGeometry(TempoPanelPlace.x(), TempoPanelPlace.y(),
                              std::max(TempoPanelPlace.width(),
                                       w - TempoPanelPlace.x() - TempoPanelRightMargin),
                              TempoPanelPlace.height());
    m_sysPanel->move(w - m_sysPanel->width(), 0);
    QLabel* lyrics = m_lyrics->label();
    // Outside text-only mode the lyric line is only pulled up when it would end below the window;
    // it is never pushed down.
    if (!textOnlyChecked() && lyrics->y() + lyrics->height() > h)
        lyrics->move(lyrics->x(), h - lyrics->height());
}

void TMainForm::FormResize()
{
    const QSize screen = screenSize();
    m_beatView->centre(screen, controlsShown());
    // Until a resize first matches the screen's width, each resize only centres the display; after
    // that match this block never runs again.
    if (!m_firstResize || width() != screen.width()) return;
    // Once, when the window first takes the screen's size.
    m_firstResize = false;
    AlignCounter();
    // Chosen only this once, so later resizes leave the tempo as the user set it.
    m_tempoPanel->choosePreset(AllegroPreset);
    QLabel* lyrics = m_lyrics->label();
    // The lyric line keeps its height and vertical place but spans the full screen width.
    lyrics->setGeometry(0, lyrics->y(), screen.width(), lyrics->height());
}

void TMainForm::AlignCounter()
{
    m_beatView->AlignCounter(screenSize().width());
}

void TMainForm::AutoSizeLyrics()
{
    m_lyrics->AutoSizeLyrics(font(), screenSize().width());
}

void TMainForm::TextOnlyClick()
{
    const QSize screen = screenSize();
    // The menu item has already flipped its check when this runs, so the check holds the new
    // state.
    const bool on = textOnlyChecked();
    m_lyrics->setTextOnly(on, textOnlyRect(), height(), screen.width());
    m_beatView->setTextOnly(on);
    if (on) {
        m_beatView->Mask()->hide();
        QWidget* counter = BarPanel();
        // In text-only mode the counter moves only vertically, to textOnlyCounterTop; it keeps its
        // x.
        counter->move(counter->x(), velmora::textOnlyCounterTop(screen.height(), counter->height()));
        return;
    }
    m_beatView->Mask()->show();
    // Reloads the current skin with textOnlyChecked now false.
    LoadSkin(currentSkinName());
}

bool TMainForm::textOnlyChecked() const
{
    // The menu item's check is this window's record of the mode; LyricsLine keeps its own copy
    // through setTextOnly.
    return m_modePopup->TextOnly()->isChecked();
}

// ---------------------------------------------------------------------------
// The beat display

bool TMainForm::LoadSkin(const QString& name)
{
    return m_beatView->LoadSkin(name, screenSize(), controlsShown(), textOnlyChecked());
}

void TMainForm::DrawRadar(int frame)
{
    // A fresh snapshot of the clock for each frame, so the view draws from values read at this
    // moment.
    velmora::DrawState state;
    state.textOnly = textOnlyChecked();
    state.syncClient = clock().playMode() == PlayMode::SyncClient;
    state.barText = clock().barText();
    state.beatText = clock().beatText();
    // The clock's Up() is passed as the number of beats in a bar.
    state.beatsPerBar = clock().Up();
    m_beatView->DrawRadar(frame, state);
}

void TMainForm::BlankRadar()
{
    m_beatView->BlankRadar();
}

QString TMainForm::currentSkinName() const
{
    return m_beatView->currentSkin();
}

int TMainForm::LastDrawnTick() const
{
    return m_beatView->LastDrawnTick();
}

QImage TMainForm::displayImage() const
{
    return m_beatView->image();
}

QWidget* TMainForm::Mask() const
{
    return m_beatView->Mask();
}

QWidget* TMainForm::BarPanel() const
{
    return m_beatView->BarPanel();
}

QLabel* TMainForm::LyricsLabel() const
{
    return m_lyrics->label();
}

QFont TMainForm::lyricsFont() const
{
    return m_lyrics->font();
}

QColor TMainForm::lyricsColor() const
{
    return m_lyrics->color();
}

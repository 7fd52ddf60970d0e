/*
 * Builds the main window and wires its pieces together. The constructor styles the window,
 * buildWindow creates the beat view, lyric line, panels, menu and watchers and connects their
 * clicks to the handlers, connectClock routes the clock's and song player's signals to the
 * display, and FormCreate puts the window over the primary screen. Most handlers only forward to
 * the beat clock, the song player, the auto-hide or the keyboard table. The engine must exist
 * before buildWindow, since clock() reaches it through m_engine; command windows, close guards and
 * the lyric prompt are attached from outside after construction.
 */
#include "MainUnit.h"

#include "Artwork.h"
#include "BeatEngine.h"
#include "BeatView.h"
#include "ClickArea.h"
#include "ControlsAutoHide.h"
#include "CounterPanel.h"
#include "DisplayLayout.h"
#include "KeyTable.h"
#include "LiveSettings.h"
#include "LyricsLine.h"
#include "MainLayout.h"
#include "ModeMenu.h"
#include "PicturePanel.h"
#include "Pictures.h"
#include "PlaylistPanel.h"
#include "SoundIndicator.h"
#include "TempoPanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

using velmora::PlayMode;

namespace {

// One style sheet for the whole window, applied in the constructor; it styles the tempo panel's
// labels, the sliders, the playlist, tool tips, menus and the tap button by object name, including
// their disabled looks.
const char* const ControlStyle = R"(
QWidget#TempoPanel QLabel { color: #b8f5b8; font: 8pt "Tahoma"; background: transparent; }
QSlider::groove:horizontal { height: 6px; background: #173017; border-radius: 3px; }
QSlider::sub-page:horizontal { background: #2fa82f; border-radius: 3px; }
QSlider::handle:horizontal { width: 14px; margin: -6px 0; border-radius: 7px;
    background: #00ff00; border: 1px solid #0a3a0a; }
QListWidget { color: #d8ffd8; background: transparent; border: none; font: 8pt "Tahoma"; }
QToolTip { color: #e8ffe8; background: #102010; border: 1px solid #2fa82f; padding: 3px; }
QMenu { color: #e8ffe8; background: #0b140b; border: 1px solid #2f7a2f; padding: 4px; }
QMenu::item { padding: 5px 28px 5px 8px; }
QMenu::item:selected { background: #1f6f1f; }
QMenu::item:disabled { color: #5f7a5f; }
QMenu::icon:checked { background: #1f6f1f; border: 1px solid #7cff6b; border-radius: 3px; }
QPushButton#TapLabel { color: #00ff00; background: #102010; border: 1px solid #2fa82f;
    border-radius: 4px; font: bold 8pt "Tahoma"; }
QPushButton#TapLabel:pressed { color: #000000; background: #2fa82f; }
QPushButton#TapLabel:disabled { color: #3f6f3f; border-color: #1f4a1f; }
QSlider::sub-page:horizontal:disabled { background: #1f4a1f; }
QSlider::handle:horizontal:disabled { background: #3f6f3f; }
QMenu::separator { height: 1px; background: #2f7a2f; margin: 4px 6px; }
)";

} // namespace

// The engine is built in the initialiser list because buildWindow and connectClock already reach
// the clock through it.
TMainForm::TMainForm(velmora::MidiSystem& midi, velmora::LiveSettings& settings,
                     const QString& applicationDir, QWidget* parent)
    : QWidget(parent), m_appDir(applicationDir), m_settings(settings),
      m_engine(std::make_unique<velmora::BeatEngine>(midi, settings))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora"));
    // Frameless: the system panel's minimize and close areas take the place of a title bar.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    // The black window colour shows wherever no panel or picture covers the screen.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setStyleSheet(QLatin1String(ControlStyle));
    // A starting size only; FormCreate then sets the screen's geometry.
    resize(792, 605);

    // Order matters: connectClock and connectSettings use widgets that buildWindow creates, and
    // placeSidePanels, run from resizeEvent, moves every panel.
    buildWindow();
    connectClock();
    connectSettings();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Stops the engine's timer before the beat view and the child widgets are deleted.
    FormDestroy();
    // The display widget paints from the skin pictures: it goes with them,
    // before the children that Qt deletes after this destructor.
    m_beatView.reset();
}

// ---------------------------------------------------------------------------
// Start-up and closing

void TMainForm::FormCreate()
{
    // Every relative path (skins, pictures, "playlist.xmp") resolves beside the
    // executable, wherever Velmora was started from.
    QDir::setCurrent(m_appDir);
    // The primary screen, which screenSize() also uses, so this geometry and the layout code
    // agree.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Set the geometry first: without a window manager a full-screen request
    // alone keeps the old size.
    setGeometry(screen);
    setWindowState(Qt::WindowFullScreen);
    // Placed from the screen's size rather than the window's, which may not have reached its full
    // size yet.
    m_lyrics->placeAtBottom(screen.height(), screen.width());
}

void TMainForm::FormDestroy()
{
    // Only the timer is stopped here; the engine itself is freed with the window.
    m_engine->Timer().SetEnabled(false);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Guards are asked in the order they were added; the first that answers false ends the loop,
    // so the later guards are not asked and closing is not emitted.
    for (const auto& mayClose : m_closeGuards) {
        if (!mayClose()) {
            event->ignore();
            return;
        }
    }
    // FormClose: the playlist and the network endpoints answer this signal.
    Q_EMIT closing();
    event->accept();
}

// ---------------------------------------------------------------------------
// Building the window

void TMainForm::buildWindow()
{
    using namespace velmora;
    m_beatView = std::make_unique<BeatView>(m_appDir, this);
    // Parented to the window, so Qt frees it; its label is a child widget of the window as well.
    m_lyrics = new LyricsLine(m_settings, this);
    m_beatView->BarPanel()->raise(); // the counter stands on the display and the lyric line

    m_menuPanel = new MenuPanel(m_appDir, this);
    connect(m_menuPanel, &MenuPanel::playClicked, this, &TMainForm::PlayLabelClick);
    connect(m_menuPanel, &MenuPanel::settingsClicked, this, &TMainForm::SettingsLabelClick);
    connect(m_menuPanel, &MenuPanel::songClicked, this, &TMainForm::SongLabelClick);
    connect(m_menuPanel, &MenuPanel::modesClicked, this, &TMainForm::ModesLabelClick);
    connect(m_menuPanel, &MenuPanel::helpClicked, this, &TMainForm::HelpLabelClick);
    connect(m_menuPanel, &MenuPanel::aboutClicked, this, &TMainForm::AboutLabelClick);
    connect(m_menuPanel, &MenuPanel::exitClicked, this, &TMainForm::ExitLabelClick);
    // These four commands stay unavailable until setCommandWindow attaches their windows; the
    // names must match the ones setCommandWindow uses.
    for (const char* name : {"SettingsLabel", "SongLabel", "HelpLabel", "AboutLabel"})
        m_menuPanel->setAvailable(name, false);

    m_playlistPanel = new PlaylistPanel(m_appDir, this);
    connect(m_playlistPanel, &PlaylistPanel::pauseClicked, this, &TMainForm::PauseLabelClick);
    connect(m_playlistPanel, &PlaylistPanel::stopClicked, this, &TMainForm::StopLabelClick);

    // The tempo panel starts at its narrowest place; placeSidePanels stretches it on each resize.
    m_tempoPanel = new TempoPanel(clock(), m_appDir, this);
    m_tempoPanel->setGeometry(velmora::mainLayout::TempoPanelPlace);
    // tapTempo passes the panel the time elapsed since this start, in milliseconds.
    m_sinceStart.start();
    connect(m_tempoPanel, &TempoPanel::tapClicked, this, &TMainForm::tapTempo);

    m_sysPanel = new SystemPanel(m_appDir, this);
    connect(m_sysPanel, &SystemPanel::minimizeClicked, this, &TMainForm::MinLabelClick);
    connect(m_sysPanel, &SystemPanel::closeClicked, this, &TMainForm::CloseLabelClick);

    m_modePopup = new ModeMenu(m_appDir, this);
    connect(m_modePopup->TextOnly(), &QAction::triggered, this, &TMainForm::TextOnlyClick);
    connect(m_modePopup->PlaySound1(), &QAction::triggered, this, &TMainForm::SoundClick);
    // Waiting for and following other copies arrive with the sync connection.
    m_modePopup->Wait()->setEnabled(false);
    m_modePopup->SyncTo()->setEnabled(false);

    m_sound = new ClickArea(QStringLiteral("Sound"), QStringLiteral("Toggle Sound Enabled"), this);
    m_sound->setGeometry(QRect(QPoint(24, 16), artwork::SoundSize));
    connect(m_sound, &ClickArea::clicked, this, &TMainForm::SoundClick);
    // The indicator's settingsRequested goes to the same handler as the Settings command, which
    // does nothing until that window is attached.
    m_soundIndicator = new SoundIndicator(m_appDir, *m_sound, m_engine->soundStatus(), this);
    connect(m_soundIndicator, &SoundIndicator::settingsRequested, this,
            &TMainForm::SettingsLabelClick);

    // Shown only while a server is followed (showFollowing); its tool tip says a click
    // disconnects.
    m_vst = new ClickArea(QStringLiteral("VST"),
                          QStringLiteral("Sync with server is active, click to disconnect"), this);
    m_vst->setPixmap(loadPicture(m_appDir, artwork::SyncImageFile));
    m_vst->setGeometry(QRect(QPoint(16, 72), artwork::SyncSize));
    m_vst->hide(); // the sync connection answers its click

    m_autoHide = new ControlsAutoHide(clock(), this);
    // Only these five widgets hide and show; the display, counter, lyric line and the following
    // indicator stay in place.
    m_autoHide->setControls({m_menuPanel, m_playlistPanel, m_tempoPanel, m_sound, m_sysPanel});
    connect(m_autoHide, &ControlsAutoHide::shownChanged, this, &TMainForm::controlsShownChanged);

    // Sees the window's key presses and mouse movement without consuming them: keys go to the
    // keyboard table, movement to the auto-hide.
    m_input = new InputWatch(this);
    connect(m_input, &InputWatch::keyPressed, this, &TMainForm::ApplicationEvents1ShortCut);
    connect(m_input, &InputWatch::mouseMoved, this, &TMainForm::ApplicationEvents1Message);

    // Both are drawn once from the clock's current state, since the signals connected in
    // connectClock only report changes.
    refreshSound(clock().soundOn());
    m_beatView->showCounter(clock().barText(), clock().beatText());
}

void TMainForm::connectClock()
{
    using velmora::BeatClock;
    BeatClock* beats = &clock();
    velmora::BeatView* view = m_beatView.get();
    connect(beats, &BeatClock::frameDue, this, &TMainForm::DrawRadar);
    connect(beats, &BeatClock::displayBlanked, this, &TMainForm::BlankRadar);
    connect(beats, &BeatClock::counterChanged, this,
            [view](const QString& bar, const QString& beat) { view->showCounter(bar, beat); });
    connect(beats, &BeatClock::counterAlignDue, this, &TMainForm::AlignCounter);
    // Lyrics go straight from the clock to the line, without passing through the window.
    connect(beats, &BeatClock::lyricChanged, m_lyrics, &velmora::LyricsLine::setText);
    // The lyric the beat state carries (and a sync server sends) is the line as
    // shown, its welcome included.
    beats->setLyric(m_lyrics->label()->text());
    connect(beats, &BeatClock::soundChanged, this, &TMainForm::refreshSound);
    connect(beats, &BeatClock::stopImageChanged, m_menuPanel,
            &velmora::MenuPanel::setStopImageVisible);
    // A stop brings the controls back, as a pause does below.
    connect(beats, &BeatClock::stopped, this, &TMainForm::ShowControls);
    connect(beats, &BeatClock::pausedChanged, this, [this](bool paused) {
        m_beatView->showPaused(paused);
        if (paused) ShowControls(); // a paused metronome keeps its controls in sight
    });
    // The tempo and the time signature's two numbers are redrawn together on either signal, and
    // once now for the starting values.
    auto showTempo = [this] {
        m_beatView->showTempo(clock().Tempo(), clock().Up(), clock().Down());
    };
    connect(beats, &BeatClock::tempoControlsChanged, this, showTempo);
    connect(beats, &BeatClock::timeSignatureChanged, this, showTempo);
    showTempo();

    velmora::SongPlayer* player = &songs();
    connect(player, &velmora::SongPlayer::errorOccurred, this, &TMainForm::showError);
    // In text-only mode the line keeps the size that mode gave it; only the bottom line is
    // refitted to the screen width.
    connect(player, &velmora::SongPlayer::lyricApplied, this, [this] {
        if (!textOnlyChecked()) AutoSizeLyrics();
    });
}

void TMainForm::connectSettings()
{
    // The current setting is applied first; each later change then follows through the signal.
    m_autoHide->setAllowed(m_settings.autoHide());
    connect(&m_settings, &velmora::LiveSettings::autoHideChanged, m_autoHide,
            &velmora::ControlsAutoHide::setAllowed);
}

void TMainForm::setCommandWindow(CommandWindow which, QWidget* window)
{
    // Indexed by CommandWindow, so this order must match the enum: Settings, SongEditor, Help,
    // About.
    static constexpr const char* Commands[] = {"SettingsLabel", "SongLabel", "HelpLabel",
                                               "AboutLabel"};
    // A QPointer, so a window deleted elsewhere reads back as null; a null window also marks the
    // command unavailable.
    m_commandWindows[int(which)] = window;
    m_menuPanel->setAvailable(Commands[int(which)], window != nullptr);
}

// Both the indicator over the Sound area and the mode menu show the clock's sound state.
void TMainForm::refreshSound(bool on)
{
    m_soundIndicator->showSound(on);
    m_modePopup->showSound(on);
}

// ---------------------------------------------------------------------------
// Commands

void TMainForm::PlayLabelClick()
{
    clock().PlayLabelClick();
}
void TMainForm::StopLabelClick()
{
    clock().StopLabelClick();
}
void TMainForm::PauseLabelClick()
{
    clock().PauseLabelClick();
}
void TMainForm::SoundClick()
{
    clock().SoundClick();
}

void TMainForm::SettingsLabelClick()
{
    // Does nothing while no window is attached or after the attached one has been deleted.
    if (QWidget* w = m_commandWindows[int(CommandWindow::Settings)]) w->show();
}

void TMainForm::SongLabelClick()
{
    if (QWidget* w = m_commandWindows[int(CommandWindow::SongEditor)]) w->show();
}

void TMainForm::ModesLabelClick()
{
    // Window coordinates, which are screen coordinates for the full-screen window.
    m_modePopup->popup(mapToGlobal(m_menuPanel->modesMenuPoint()));
}

void TMainForm::HelpLabelClick()
{
    if (QWidget* w = m_commandWindows[int(CommandWindow::Help)]) w->show();
}

void TMainForm::AboutLabelClick()
{
    if (QWidget* w = m_commandWindows[int(CommandWindow::About)]) w->show();
}

void TMainForm::ExitLabelClick()
{
    close();
}

void TMainForm::MinLabelClick()
{
    showMinimized();
}

void TMainForm::CloseLabelClick()
{
    // Unlike ExitLabelClick, stops the engine's timer before asking the window to close.
    Timer().SetEnabled(false);
    close();
}

void TMainForm::showFollowing(bool following)
{
    // The system panel and the Sound area stay visible either way.
    m_vst->setVisible(following);
    for (QWidget* panel : {static_cast<QWidget*>(m_menuPanel),
                           static_cast<QWidget*>(m_playlistPanel),
                           static_cast<QWidget*>(m_tempoPanel)})
        panel->setVisible(!following);
}

void TMainForm::setLastDrawnTick(int tick)
{
    m_beatView->setLastDrawnTick(tick);
}

void TMainForm::addCloseGuard(std::function<bool()> mayClose)
{
    // Guards are kept for the window's lifetime and asked by closeEvent in this order.
    m_closeGuards.push_back(std::move(mayClose));
}

void TMainForm::setLyricPrompt(std::function<void(const velmora::LyricPrompt&)> prompt)
{
    // Replaces any earlier prompt; an empty function makes insertLyric give the insertion up at
    // once.
    m_lyricPrompt = std::move(prompt);
}

// ---------------------------------------------------------------------------
// Keys and mouse

void TMainForm::ApplicationEvents1ShortCut(int key)
{
    // The table decides from the key, whether this window is active, the play mode and the kind of
    // widget with the focus; for example Space while a name is typed yields no command.
    const auto command = velmora::keyCommand(key, isActiveWindow(), clock().playMode(),
                                             velmora::focusKindOf(QApplication::focusWidget()));
    if (!command) return;
    using velmora::KeyCommand;
    switch (*command) {
    case KeyCommand::insertLyric:
        insertLyric();
        break;
    case KeyCommand::PlayStop:
        PlayLabelClick();
        break;
    case KeyCommand::Wait:
        m_modePopup->Wait()->trigger(); // flips the check, then WaitClick
        break;
    case KeyCommand::SyncTo:
        m_modePopup->SyncTo()->trigger();
        break;
    case KeyCommand::TextOnly:
        m_modePopup->TextOnly()->trigger(); // flips the check, then TextOnlyClick
        break;
    case KeyCommand::Sound:
        SoundClick();
        break;
    case KeyCommand::Link:
        m_modePopup->linkItem()->trigger(); // flips the check, then the Link connection
        break;
    case KeyCommand::TapTempo:
        tapTempo();
        break;
    case KeyCommand::TempoUp:
        // One step per press; the step's size is the tempo panel's.
        m_tempoPanel->stepTempo(1);
        break;
    case KeyCommand::TempoDown:
        m_tempoPanel->stepTempo(-1);
        break;
    }
}

void TMainForm::tapTempo()
{
    // A follower's tempo is the server's.
    if (clock().playMode() == PlayMode::SyncClient) return;
    // Nanoseconds divided by 1e6 give milliseconds as a double, e.g. 1 500 000 ns becomes 1.5.
    m_tempoPanel->TapLabelClick(double(m_sinceStart.nsecsElapsed()) / 1e6);
}

void TMainForm::ApplicationEvents1Message(const QPoint& globalPos)
{
    m_autoHide->ApplicationEvents1Message(globalPos);
}

void TMainForm::HideTimerTimer()
{
    m_autoHide->HideTimerTimer();
}

void TMainForm::ShowControls()
{
    m_autoHide->ShowControls();
}

bool TMainForm::controlsShown() const
{
    return m_autoHide->controlsShown();
}

void TMainForm::controlsShownChanged(bool shown)
{
    // The beat view moves by AutoHide::Shift one way when the controls appear and back when they
    // hide, so a show followed by a hide cancels out.
    m_beatView->shift(shown ? velmora::AutoHide::Shift : -velmora::AutoHide::Shift);
    // The mask is repainted only when the controls come back.
    if (shown) m_beatView->Mask()->update();
    // The text-only rectangle depends on whether the controls are shown; setTextOnlyRect ignores
    // it outside that mode.
    m_lyrics->setTextOnlyRect(textOnlyRect());
}

// ---------------------------------------------------------------------------
// The engine

velmora::BeatClock& TMainForm::clock()
{
    // Every engine accessor goes through m_engine, which exists from the initialiser list onward.
    return m_engine->clock();
}

velmora::SongPlayer& TMainForm::songs()
{
    return m_engine->songs();
}

TMidiGen& TMainForm::MIDI()
{
    return m_engine->MIDI();
}

TThreadTimer& TMainForm::Timer()
{
    return m_engine->Timer();
}

// ---------------------------------------------------------------------------
// Songs

bool TMainForm::PlaySong(const QString& path)
{
    return songs().PlaySong(path);
}

void TMainForm::insertLyric()
{
    const std::optional<velmora::LyricPrompt> prompt = songs().beginLyricInsertion();
    // No prompt means the song player did not begin an insertion, and nothing more happens.
    if (!prompt) return;
    if (m_lyricPrompt)
        m_lyricPrompt(*prompt); // the answer goes to finishLyricInsertion
    else
        songs().finishLyricInsertion(std::nullopt);
}

void TMainForm::showError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Velmora"), message, QMessageBox::Ok,
                    this);
    // Modal: exec blocks until OK is pressed, with the window as the box's parent.
    box.exec();
}

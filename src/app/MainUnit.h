#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class TMidiGen;
class TThreadTimer;

namespace velmora {
class BeatClock;
class BeatEngine;
class BeatView;
class ClickArea;
class ControlsAutoHide;
class InputWatch;
class LiveSettings;
class LyricsLine;
class MenuPanel;
class MidiSystem;
class ModeMenu;
class PlaylistPanel;
class SongPlayer;
class SoundIndicator;
struct LyricPrompt;
class SystemPanel;
class TempoPanel;
} // namespace velmora

// The main window: a borderless black window over the whole primary screen with
// the beat display in its middle, the counter on it, the lyric line at the bottom
// and the command panels around the edges.
//
// It is the frame that connects the pieces: the beat engine (clock, timer, note
// generator, song playback), the panels, the beat view, the lyric line, the
// auto-hide and the keyboard table each do their own job; this class creates
// them, connects them, and keeps the published handlers, which forward.
// Secondary windows attach through setCommandWindow(); until one is attached
// its command is unavailable.
class TMainForm : public QWidget
{
    Q_OBJECT
public:
    // midi: the MIDI devices the generator plays on. settings: the settings in
    // force (edited by the settings dialog). applicationDir: where skins,
    // pictures and "playlist.xmp" live (the executable's folder).
    TMainForm(velmora::MidiSystem& midi, velmora::LiveSettings& settings,
              const QString& applicationDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- start-up and closing ------------------------------------------------
    void FormCreate();
    void FormDestroy();

    // --- commands --------------------------------------------------------------
    void PlayLabelClick();
    void StopLabelClick();
    void PauseLabelClick();
    void SoundClick();
    void SettingsLabelClick();
    void SongLabelClick();
    void ModesLabelClick();
    void HelpLabelClick();
    void AboutLabelClick();
    void ExitLabelClick();
    void MinLabelClick();
    void CloseLabelClick();
    void TextOnlyClick();

    // The windows the command panel shows.
    enum class CommandWindow
    {
        Settings,
        SongEditor,
        Help,
        About
    };
    void setCommandWindow(CommandWindow which, QWidget* window);
    // Asked before the window closes; a guard that answers false keeps it open
    // (an edited song whose question was cancelled).
    void addCloseGuard(std::function<bool()> mayClose);
    // Asks for the live lyric (Enter in song mode); the answer goes back to
    // song playback. Without one, the insertion is given up at once.
    void setLyricPrompt(std::function<void(const velmora::LyricPrompt&)> prompt);

    // Following a server: the indicator shows, the menu, playlist and tempo
    // panels go (and come back when it ends).
    void showFollowing(bool following);
    velmora::ClickArea* vstIndicator() const { return m_vst; }
    void setLastDrawnTick(int tick);

    // --- display -------------------------------------------------------------------
    bool LoadSkin(const QString& name);
    void DrawRadar(int frame);
    void BlankRadar();
    void FormResize();
    void AlignCounter();
    void AutoSizeLyrics();
    void ShowControls();
    void HideTimerTimer();
    // The mouse-activity watch; position in screen coordinates.
    void ApplicationEvents1Message(const QPoint& globalPos);
    // The keyboard table; never consumes the key.
    void ApplicationEvents1ShortCut(int key);

    // --- songs ---------------------------------------------------------------------
    bool PlaySong(const QString& path);
    // Enter in song mode: pause and ask for the lyric at the counter's position.
    void insertLyric();
    // One error box (error icon, OK button).
    void showError(const QString& message);

    // --- what other parts and tests reach ------------------------------------------
    velmora::BeatEngine& engine() { return *m_engine; }
    velmora::BeatClock& clock();
    velmora::SongPlayer& songs();
    TMidiGen& MIDI();
    TThreadTimer& Timer();
    velmora::ModeMenu& ModePopup() { return *m_modePopup; }
    velmora::BeatView& beatView() { return *m_beatView; }
    velmora::PlaylistPanel& playlist() { return *m_playlistPanel; }
    QString currentSkinName() const;
    int LastDrawnTick() const;
    bool textOnlyChecked() const;
    bool controlsShown() const;
    QImage displayImage() const;
    QWidget* Mask() const;
    QWidget* BarPanel() const;
    QLabel* LyricsLabel() const;
    QFont lyricsFont() const;
    QColor lyricsColor() const;

Q_SIGNALS:
    // The window is closing (FormClose): the playlist is saved and the network
    // endpoints close here.
    void closing();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void connectClock();
    void connectSettings();
    void placeSidePanels();
    void controlsShownChanged(bool shown);
    void refreshSound(bool on);
    void tapTempo();
    QSize screenSize() const;
    QRect textOnlyRect() const;

    QString m_appDir;
    velmora::LiveSettings& m_settings;
    std::unique_ptr<velmora::BeatEngine> m_engine;
    std::unique_ptr<velmora::BeatView> m_beatView;

    velmora::MenuPanel* m_menuPanel = nullptr;
    velmora::PlaylistPanel* m_playlistPanel = nullptr;
    velmora::TempoPanel* m_tempoPanel = nullptr;
    velmora::SystemPanel* m_sysPanel = nullptr;
    velmora::ClickArea* m_sound = nullptr;
    velmora::SoundIndicator* m_soundIndicator = nullptr;
    velmora::ClickArea* m_vst = nullptr;
    velmora::ModeMenu* m_modePopup = nullptr;
    velmora::LyricsLine* m_lyrics = nullptr;
    velmora::ControlsAutoHide* m_autoHide = nullptr;
    velmora::InputWatch* m_input = nullptr;
    QPointer<QWidget> m_commandWindows[4];
    std::vector<std::function<bool()>> m_closeGuards;
    std::function<void(const velmora::LyricPrompt&)> m_lyricPrompt;

    QElapsedTimer m_sinceStart; // the taps' clock
    bool m_firstResize = true;
};

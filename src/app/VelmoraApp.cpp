#include "VelmoraApp.h"

#include "AboutUnit.h"
#include "AutomaticPlaylist.h"
#include "BeatEngine.h"
#include "EditorQuestions.h"
#include "EditorUnit.h"
#include "HelpUnit.h"
#include "InputRules.h"
#include "InputUnit.h"
#include "LinkConnection.h"
#include "PlaylistConnection.h"
#include "PlaylistQuestions.h"
#include "SettingsStore.h"
#include "SettingsUnit.h"
#include "SignalWatch.h"
#include "SongPlayer.h"
#include "SplashUnit.h"
#include "SyncConnection.h"
#include "TipUnit.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWindow>

namespace {

// Windows without a Qt parent (so that disabling the main window does not
// disable them) still belong above the full-screen main window.
void keepAbove(QWidget& window, QWidget& mainWindow)
{
    window.winId();
    mainWindow.winId();
    window.windowHandle()->setTransientParent(mainWindow.windowHandle());
}

} // namespace

VelmoraApp::VelmoraApp(const QString& applicationDir) : m_appDir(applicationDir)
{
    m_splash = std::make_unique<TSplashForm>(m_appDir);
    m_splash->show();
    showProgress(QStringLiteral("Loading forms..."));

    m_midi = velmora::MidiSystem::createDefault();
    m_store = velmora::SettingsStore::openUserStore();

    // The windows, in their order.
    m_mainForm = std::make_unique<TMainForm>(*m_midi, m_live, m_appDir);
    m_bridge = std::make_unique<velmora::SettingsBridge>(*m_mainForm);
    m_bridge->splashText = [this](const QString& text) { showProgress(text); };
    m_settingsMidi =
        std::make_unique<velmora::GeneratorSettingsMidi<TMidiGen, velmora::MidiSystem>>(
            m_mainForm->MIDI(), *m_midi);
    m_settings = std::make_unique<TSettingsForm>(*m_store, m_live, *m_bridge, *m_settingsMidi,
                                                 m_appDir);
    m_questions = std::make_unique<velmora::DialogQuestions>();
    m_input = std::make_unique<TInputForm>(*m_questions, m_appDir);
    m_input->addWindowBehind(m_mainForm.get());
    m_editor = std::make_unique<TEditorForm>(*m_input, *m_questions, m_appDir,
                                             [this](const QString& t) { showProgress(t); });
    m_about = std::make_unique<TAboutForm>(m_appDir, m_mainForm.get());
    m_tips = std::make_unique<TTipForm>(m_appDir, m_mainForm.get());
    m_help = std::make_unique<THelpForm>(m_appDir, m_mainForm.get());

    m_mainForm->setCommandWindow(TMainForm::CommandWindow::Settings, m_settings.get());
    for (QWidget* w : {static_cast<QWidget*>(m_settings.get()), static_cast<QWidget*>(m_input.get()),
                       static_cast<QWidget*>(m_editor.get())})
        keepAbove(*w, *m_mainForm);
    connectEditor();
    connectAuxiliaryWindows();
    connectPlaylist();
    m_sync = std::make_unique<velmora::SyncConnection>(*m_mainForm, *m_input);

    // A logout or a service manager's stop closes the window as the user would,
    // so the settings and the playlist are saved.
    m_signals = std::make_unique<velmora::SignalWatch>();
    QObject::connect(m_signals.get(), &velmora::SignalWatch::terminationRequested,
                     m_mainForm.get(), [this] { m_mainForm->close(); });

    // The splash goes once the last window is made.
    m_bridge->splashText = nullptr;
    m_splash.reset();
    m_mainForm->show();
    m_mainForm->activateWindow();
    // Link comes after the window has taken the screen and its first tempo
    // (the Allegro preset), so that a stored LinkEnabled joins a running session
    // at the session's tempo instead of committing that preset to it. With the
    // setting off nothing is opened for Link.
    m_link = std::make_unique<velmora::LinkConnection>(*m_mainForm, m_live);
    m_tips->showOnStartup(); // only when the setting asks for it, once a run
    checkSoundOutput();
}

VelmoraApp::~VelmoraApp()
{
    m_mainForm->setCommandWindow(TMainForm::CommandWindow::Settings, nullptr);
    m_mainForm->setCommandWindow(TMainForm::CommandWindow::SongEditor, nullptr);
    m_mainForm->setCommandWindow(TMainForm::CommandWindow::Help, nullptr);
    m_mainForm->setCommandWindow(TMainForm::CommandWindow::About, nullptr);
}

int VelmoraApp::exec()
{
    return QApplication::exec();
}

void VelmoraApp::openFiles(const QStringList& files)
{
    m_playlist->openFiles(files);
    TMainForm& form = *m_mainForm;
    form.setWindowState((form.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    form.raise();
    form.activateWindow();
}

void VelmoraApp::showProgress(const QString& text)
{
    if (m_splash) m_splash->showProgress(text);
}

void VelmoraApp::connectEditor()
{
    TMainForm& form = *m_mainForm;
    form.setCommandWindow(TMainForm::CommandWindow::SongEditor, m_editor.get());
    // An edited song is not lost without a question when the application closes.
    form.addCloseGuard([this] { return m_editor->settleUnsavedChanges(); });

    // Enter during a song: the input dialog in its live-lyric mode, always for
    // the song that plays, whatever the editor holds.
    velmora::SongPlayer& songs = form.songs();
    form.setLyricPrompt([this, &songs](const velmora::LyricPrompt& prompt) {
        m_input->ask(velmora::liveLyricsRequest(prompt.Caption, prompt.Text));
    });
    QObject::connect(m_input.get(), &TInputForm::liveLyricConfirmed, &songs,
                     [&songs](const QString& text) { songs.finishLyricInsertion(text); });
    QObject::connect(m_input.get(), &TInputForm::liveLyricCancelled, &songs,
                     [&songs] { songs.finishLyricInsertion(std::nullopt); });
}

void VelmoraApp::connectAuxiliaryWindows()
{
    TMainForm& form = *m_mainForm;
    form.setCommandWindow(TMainForm::CommandWindow::Help, m_help.get());
    form.setCommandWindow(TMainForm::CommandWindow::About, m_about.get());
    QObject::connect(m_about.get(), &TAboutForm::shellError, &form, &TMainForm::showError);
    QObject::connect(m_help.get(), &THelpForm::shellError, &form, &TMainForm::showError);
    // The tips window's box is the "Show tips on startup" setting.
    m_tips->SetShowTips(m_live.showTips());
    QObject::connect(m_tips.get(), &TTipForm::showTipsChanged, &m_live,
                     &velmora::LiveSettings::setShowTips);
    QObject::connect(&m_live, &velmora::LiveSettings::showTipsChanged, m_tips.get(),
                     &TTipForm::SetShowTips);
}

void VelmoraApp::checkSoundOutput()
{
    // The output is tried once the window is up, on a thread of its own: its
    // soundfont and audio device are not needed for the first frame, but they
    // are ready for the first beat, and the sound switch can tell meanwhile
    // whether the beats will be heard. A device chosen in Settings is tried
    // the same way.
    velmora::BeatEngine& engine = m_mainForm->engine();
    QTimer::singleShot(0, m_mainForm.get(), [&engine] { engine.checkOutput(); });
    QObject::connect(m_settings.get(), &TSettingsForm::deviceChosen, m_mainForm.get(),
                     [&engine] { engine.checkOutput(); });
}

void VelmoraApp::connectPlaylist()
{
    // Adding starts among the demo songs; playlists start in the user's home.
    m_playlistDialogs = std::make_unique<velmora::PlaylistDialogs>(
        QDir(m_appDir).filePath(QLatin1String(velmora::DemoSongsFolder)), QDir::homePath());
    m_playlist = std::make_unique<velmora::PlaylistConnection>(
        *m_mainForm, *m_editor, *m_playlistDialogs, m_appDir,
        velmora::automaticPlaylistPath(m_appDir));
}

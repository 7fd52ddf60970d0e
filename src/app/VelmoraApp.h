#pragma once

#include "LiveSettings.h"
#include "MainUnit.h"
#include "MidiGen.h"
#include "MidiSystem.h"
#include "SettingsBridge.h"
#include "SettingsMidi.h"

#include <memory>

class QApplication;
class TAboutForm;
class TEditorForm;
class THelpForm;
class TInputForm;
class TSettingsForm;
class TSplashForm;
class TTipForm;

namespace velmora {
class DialogQuestions;
class LinkConnection;
class PlaylistConnection;
class PlaylistDialogs;
class SettingsStore;
class SignalWatch;
class SyncConnection;
} // namespace velmora

// The application (VelmoraApp): creates the windows in their start-up order
// with the splash up, connects each subsystem to the main window in a few
// lines of its own, and lets the windows go in the reverse order at the end
// (the settings dialog, which writes the store, before the main window).
class VelmoraApp
{
public:
    explicit VelmoraApp(const QString& applicationDir);
    ~VelmoraApp();

    // Runs the message loop until the main window closes.
    int exec();

    TMainForm& mainForm() { return *m_mainForm; }

    // Files given on the command line or handed over by a later start: songs
    // join the playlist and play, a playlist replaces it; the window comes to
    // the front.
    void openFiles(const QStringList& files);

private:
    void showProgress(const QString& text);
    void connectEditor();
    void connectAuxiliaryWindows();
    void connectPlaylist();
    void checkSoundOutput();

    QString m_appDir;
    std::unique_ptr<TSplashForm> m_splash;
    std::unique_ptr<velmora::MidiSystem> m_midi;
    std::unique_ptr<velmora::SettingsStore> m_store;
    velmora::LiveSettings m_live;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<velmora::SettingsBridge> m_bridge;
    std::unique_ptr<velmora::GeneratorSettingsMidi<TMidiGen, velmora::MidiSystem>> m_settingsMidi;
    std::unique_ptr<TSettingsForm> m_settings;
    std::unique_ptr<velmora::DialogQuestions> m_questions;
    std::unique_ptr<TInputForm> m_input;
    std::unique_ptr<TEditorForm> m_editor;
    std::unique_ptr<TAboutForm> m_about;
    std::unique_ptr<TTipForm> m_tips;
    std::unique_ptr<THelpForm> m_help;
    std::unique_ptr<velmora::PlaylistDialogs> m_playlistDialogs;
    std::unique_ptr<velmora::PlaylistConnection> m_playlist;
    std::unique_ptr<velmora::SyncConnection> m_sync;
    std::unique_ptr<velmora::LinkConnection> m_link;
    std::unique_ptr<velmora::SignalWatch> m_signals;
};

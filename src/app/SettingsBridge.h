#pragma once

#include "MainUnit.h"
#include "SettingsHost.h"

#include <functional>

namespace velmora {

// What the settings dialog reaches of the rest of the application: the main
// window's skin loader and enabled state, the splash line and the error box.
class SettingsBridge final : public SettingsHost
{
public:
    explicit SettingsBridge(TMainForm& window) : m_window(window) {}

    bool LoadSkin(const QString& name) override { return m_window.LoadSkin(name); }
    QString currentSkinName() const override { return m_window.currentSkinName(); }
    void setMainWindowEnabled(bool enabled) override { m_window.setEnabled(enabled); }
    void showSplashText(const QString& text) override
    {
        if (splashText) splashText(text);
    }
    void reportError(const QString& text) override { m_window.showError(text); }

    std::function<void(const QString&)> splashText;

private:
    TMainForm& m_window;
};

} // namespace velmora

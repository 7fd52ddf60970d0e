#pragma once

#include <QString>

namespace velmora {

// What the settings dialog needs of the rest of the application beyond the
// live settings: the skin loader, the main window's enabled state, the splash
// line and the error box. The application gives it a small adapter, so the
// dialog depends on no window class.
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;

    // The skin loader; currentSkinName() changes only when a load succeeds.
    virtual bool LoadSkin(const QString& name) = 0;
    virtual QString currentSkinName() const = 0;

    // The dialog is modeless but keeps the main window disabled while shown.
    // The host must not disable the dialog with it: Qt disables a parent's
    // child windows too, so either leave the dialog without a parent or
    // disable only the main window's contents.
    virtual void setMainWindowEnabled(bool enabled) = 0;

    // The splash window's status line, repainted at once.
    virtual void showSplashText(const QString& text) = 0;

    // A failure the user must hear about (the store could not be written).
    virtual void reportError(const QString& text) = 0;
};

} // namespace velmora

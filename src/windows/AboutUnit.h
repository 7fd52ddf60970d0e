#pragma once

#include "ShellOpen.h"
#include "WindowSupport.h"

#include <QWidget>

class QLabel;

namespace velmora {
class ClickArea;
}

// The about window: the shaped Velmora picture with the maker's web and mail
// addresses. While it shows, the main window takes no input; a click on the
// picture or any character key closes it.
class TAboutForm : public QWidget
{
    Q_OBJECT
public:
    // applicationDir: where images/about.png lies. mainWindow: the window to
    // disable while this one shows (may be null). open: how addresses reach
    // the desktop.
    TAboutForm(const QString& applicationDir, QWidget* mainWindow,
               velmora::UrlOpener open = velmora::desktopOpener(), QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormClose();
    void AboutImageClick();
    void FormKeyPress(const QString& key);
    void WebLabelClick();
    void MailLabelClick();

    QLabel* AboutImage() const { return m_aboutImage; }
    velmora::ClickArea* WebLabel() const { return m_webLabel; }
    velmora::ClickArea* MailLabel() const { return m_mailLabel; }
    QLabel* versionLabel() const { return m_versionLabel; }

signals:
    // The desktop refused an address; the text is for the application's error box.
    void shellError(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void openAddress(const QString& address);

    QString m_applicationDir;
    velmora::MainWindowBlock m_block;
    velmora::UrlOpener m_open;
    QLabel* m_aboutImage = nullptr;
    velmora::ClickArea* m_webLabel = nullptr;
    velmora::ClickArea* m_mailLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
};

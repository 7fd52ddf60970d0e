#pragma once

#include "ShellOpen.h"
#include "WindowSupport.h"

#include <QDialog>
#include <QUrl>

class QStatusBar;
class QTextBrowser;

// The help window: the help page help/help.htm beside the executable in a
// page viewer, with links inside the page followed there and links to
// anything else (web pages, mail) handed to the desktop. While it shows, the
// main window takes no input.
class THelpForm : public QDialog
{
    Q_OBJECT
public:
    THelpForm(const QString& applicationDir, QWidget* mainWindow,
              velmora::UrlOpener open = velmora::desktopOpener(), QWidget* parent = nullptr);

    void FormShow();
    void FormClose();

    // file:<applicationDir>/help/help.htm
    QUrl helpPage() const;

    QTextBrowser* IE() const { return m_ie; }
    QStatusBar* StatusBar1() const { return m_statusBar; }

signals:
    // The desktop refused a link; the text is for the application's error box.
    void shellError(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followLink(const QUrl& link);

    QString m_applicationDir;
    velmora::MainWindowBlock m_block;
    velmora::UrlOpener m_open;
    QTextBrowser* m_ie = nullptr;
    QStatusBar* m_statusBar = nullptr;
};

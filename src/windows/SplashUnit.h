#pragma once

#include <QWidget>

class QLabel;

// The first window of a start: the shaped Velmora picture with one line of
// progress ("Loading forms...", "Loading settings..."). It lives only until
// every other window has been created.
class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    // applicationDir: the executable's folder, where images/splash.png lies.
    explicit TSplashForm(const QString& applicationDir, QWidget* parent = nullptr);

    void FormCreate();

    // Puts a progress text on the window and paints it at once: during the
    // start the message loop is not running yet, so nothing else would.
    void showProgress(const QString& text);

    QLabel* SplashImage() const { return m_splashImage; }
    QLabel* LoadingLabel() const { return m_loadingLabel; }

private:
    QString m_applicationDir;
    QLabel* m_splashImage = nullptr;
    QLabel* m_loadingLabel = nullptr;
};
